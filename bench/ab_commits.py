#!/usr/bin/python3
"""Compares the two builds of bench/ab_commits.sh from its raw.jsonl.

For every figure: the best (for times, the least disturbed by the machine's
other work) or the median (memory, counts) over the rounds of each build,
their ratio (head / base), and the noise, the larger of the two builds' own spreads
(max / min - 1 over its rounds). A ratio within the noise (or within 3 %,
whichever is larger) is "same"; beyond it, "faster"/"slower" (or
"more"/"less" for counts and memory). Counts of OpenGL calls are exact and
compared as such, instructions counted by callgrind within 0.5 %. Writes the
results file (markdown, with the run's date and machine) and summary.json
beside raw.jsonl.

usage: ab_commits.py <folder with raw.jsonl and machine.txt> <results file>
"""
import json
import math
import statistics
import sys
from collections import defaultdict
from pathlib import Path

FLOOR = 0.03


def figures(line):
    """(figure name, value, kind) of one raw line; kind is 'time', 'memory', 'count' or 'instructions'."""
    b = line["bench"]
    if b == "gl_calls":
        for k, v in line.items():
            if k not in ("bench", "name", "side", "round", "load"):
                yield f"gl calls {line['name']} {k}", v, "count"
    elif b == "scene_frame":
        yield f"offscreen frame {line['name']}", line["real_ms"], "time"
    elif b == "first_frame":
        for k in ("load_ms", "first_frame_ms", "second_frame_ms"):
            yield f"first frame: {k}", line[k], "time"
        yield "first frame: peak_kib", line["peak_kib"], "memory"
    elif b == "frame_cycle":
        key = f"window {line['width']}x{line['height']} {line['view']} slices {line['slices']}"
        yield f"{key}: cycle_ms", line["cycle_ms"], "time"
        yield f"{key}: cpu_ms", line["cpu_ms"], "time"
    elif b == "startup":
        yield f"start-up {line['program']}: first_frame_ms", line["first_frame_ms"], "time"
        yield f"start-up {line['program']}: vmhwm_kib", line["vmhwm_kib"], "memory"
    elif b == "instructions":
        yield f"instructions per frame: {line['what']}", line["per_frame"], "instructions"
    elif b == "spin":
        for k, v in line.items():
            if isinstance(v, (int, float)) and k.endswith(("_s", "_ms")) and k != "round":
                yield f"spin: {k}", v, "time"


def verdict(kind, ratio, noise):
    if kind == "count":
        return "same" if ratio == 1 else ("more" if ratio > 1 else "less")
    if kind == "instructions":
        # Counted, not timed: only the program's own work moves them (0.5 % for
        # the odd difference in what the driver does between runs).
        return "same" if abs(ratio - 1) <= 0.005 else ("more" if ratio > 1 else "less")
    if abs(ratio - 1) <= max(noise, FLOOR):
        return "same"
    if kind == "memory":
        return "more" if ratio > 1 else "less"
    return "slower" if ratio > 1 else "faster"


def compare(lines):
    values = defaultdict(lambda: {"base": [], "head": []})
    kinds = {}
    for line in lines:
        for name, value, kind in figures(line):
            values[name][line["side"]].append(float(value))
            kinds[name] = kind
    rows = []
    for name, sides in values.items():
        if not sides["base"] or not sides["head"]:
            continue
        pick = min if kinds[name] == "time" else statistics.median
        base, head = pick(sides["base"]), pick(sides["head"])
        spreads = [max(v) / min(v) - 1 for v in sides.values() if min(v) > 0]
        noise = max(spreads) if spreads else 0.0
        ratio = head / base if base else (1.0 if head == base else float("inf"))
        rows.append({"figure": name, "kind": kinds[name], "base": base, "head": head, "ratio": ratio,
                     "noise": noise, "rounds": len(sides["base"]), "verdict": verdict(kinds[name], ratio, noise)})
    return rows


def table(rows):
    out = ["| figure | base | head | head/base | noise | verdict |", "|---|---|---|---|---|---|"]
    for r in rows:
        out.append(f"| {r['figure']} | {r['base']:.6g} | {r['head']:.6g} | {r['ratio']:.3f} | "
                   f"{100 * r['noise']:.1f} % | {r['verdict']} |")
    return out


def main():
    folder = Path(sys.argv[1])
    lines = [json.loads(l) for l in (folder / "raw.jsonl").read_text().splitlines() if l.startswith("{")]
    rows = compare(lines)
    (folder / "summary.json").write_text(json.dumps(rows, indent=1) + "\n")
    changed = [r for r in rows if r["verdict"] != "same"]
    times = [r["ratio"] for r in rows if r["kind"] == "time" and r["ratio"] > 0]
    overall = math.exp(sum(math.log(x) for x in times) / len(times)) if times else 1.0
    machine = (folder / "machine.txt").read_text().strip().splitlines()
    md = ["# Benchmarks against an earlier commit", ""] + [f"- {m}" for m in machine] + [
        "", f"{len(rows)} figures, {len(rows) - len(changed)} the same within their noise "
        f"(or {100 * FLOOR:.0f} %), {len(changed)} not. Over all {len(times)} times, the geometric mean of "
        f"head/base is {overall:.3f}.", "", "Not the same:", ""]
    md += table(changed) if changed else ["(none)"]
    md += ["", "## All figures", ""] + table(rows)
    Path(sys.argv[2]).write_text("\n".join(md) + "\n")
    print("\n".join(md[: 8 + len(changed) + 2]))


if __name__ == "__main__":
    main()
