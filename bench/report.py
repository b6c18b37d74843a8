#!/usr/bin/python3
"""Turns the raw figures of bench/run_benchmarks.sh into the results: one
markdown file per benchmark in the results folder, each with the date and
machine of its run, its goals (each figure against the floor measured in the
same run) and its tables. The plot of the frame cycles against the window's
pixels, frame_cycles.csv and summary.json (the goals) go next to the raw
figures, which are not kept in the tree.

usage: report.py <raw folder> <results folder> [benchmark...]
  benchmark: gl_calls scene_frame first_frame view_choice frame_cycles spins startup
  (default: every one whose raw figures are in the raw folder)
"""
import csv
import json
import math
import statistics
import sys
from pathlib import Path

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def lines(path):
    if not path.exists():
        return []
    out = []
    for line in path.read_text().splitlines():
        line = line.strip()
        if line.startswith("{"):
            try:
                out.append(json.loads(line))
            except json.JSONDecodeError:
                pass
    return out


def gbench(path):
    if not path.exists():
        return []
    return json.loads(path.read_text()).get("benchmarks", [])


def fmt(v, digits=2):
    if v is None:
        return "n/a"
    if isinstance(v, float) and math.isnan(v):
        return "n/a"
    return f"{v:.{digits}f}"


def mean(values):
    values = [v for v in values if v is not None and v >= 0]
    return statistics.mean(values) if values else None


def median(values):
    values = [v for v in values if v is not None and v >= 0]
    return statistics.median(values) if values else None


def ratio(a, b):
    return a / b if a is not None and b else None


# ---------------------------------------------------------------------------


def frame_cycle_table(cycles):
    """Mean over the rounds of each (size, view, slices)."""
    groups = {}
    for r in cycles:
        key = (r["width"], r["height"], r["view"], r["slices"])
        groups.setdefault(key, []).append(r)
    table = {}
    for key, rs in groups.items():
        table[key] = {
            field: median([r[field] for r in rs])
            for field in ("cycle_ms", "draw_ms", "finish_ms", "present_ms", "rest_ms", "cpu_ms")
            if all(field in r for r in rs)
        }
        table[key]["rounds"] = len(rs)
        table[key]["frames"] = sum(r["frames"] for r in rs)
    return table


def plot(table, out):
    try:
        from PIL import Image, ImageDraw, ImageFont
    except ImportError:
        sys.stderr.write("python3-pil is missing: no plot\n")
        return False
    sizes = sorted({(w, h) for (w, h, _, _) in table}, key=lambda s: s[0] * s[1])
    if not sizes:
        return False
    series = [
        ("full scene, 50 slices", ("full", 50), (200, 30, 30)),
        ("full scene, 10 slices", ("full", 10), (230, 130, 20)),
        ("full scene, 5 slices", ("full", 5), (40, 140, 40)),
        ("floor: clear + swap", ("floor", 50), (30, 60, 200)),
    ]
    W, H = 1000, 640
    left, right, top, bottom = 90, 30, 60, 90
    img = Image.new("RGB", (W, H), "white")
    d = ImageDraw.Draw(img)
    try:
        font = ImageFont.truetype(FONT, 15)
        small = ImageFont.truetype(FONT, 13)
    except OSError:
        font = small = ImageFont.load_default()
    xs = [w * h / 1e6 for (w, h) in sizes]
    ys = [v["cycle_ms"] for v in table.values() if v["cycle_ms"] is not None]
    xmax = max(xs) * 1.1
    ymax = max(ys) * 1.15 if ys else 1

    def px(x):
        return left + (W - left - right) * x / xmax

    def py(y):
        return H - bottom - (H - top - bottom) * y / ymax

    d.text((left, 15), "Main-thread frame cycle of the window vs its size (llvmpipe, Xvfb)", fill="black", font=font)
    d.line([(left, top), (left, H - bottom), (W - right, H - bottom)], fill="black", width=1)
    step = 10 ** math.floor(math.log10(ymax / 5)) if ymax > 0 else 1
    for mult in (1, 2, 5):
        if ymax / (step * mult) <= 8:
            step *= mult
            break
    y = 0.0
    while y <= ymax:
        d.line([(left - 4, py(y)), (W - right, py(y))], fill=(225, 225, 225))
        d.text((left - 50, py(y) - 8), f"{y:g}", fill="black", font=small)
        y += step
    for i, ((w, h), x) in enumerate(zip(sizes, xs)):
        # Alternate rows, so that sizes with nearly the same pixels stay readable.
        d.line([(px(x), H - bottom), (px(x), H - bottom + 4 + 16 * (i % 2))], fill="black")
        d.text((px(x) - 30, H - bottom + 6 + 16 * (i % 2)), f"{w}x{h}", fill="black", font=small)
    for m in range(0, int(xmax) + 1):
        d.text((px(m) - 4, H - bottom - 18), f"{m}M" if m else "0", fill=(120, 120, 120), font=small)
    d.text((left + 250, H - 40), "window pixels (ticks name the sizes)", fill="black", font=font)
    d.text((10, top - 30), "ms per frame", fill="black", font=font)
    # What growth in proportion to the pixels would look like, from the smallest size.
    first = table.get((sizes[0][0], sizes[0][1], "full", 50))
    if first and first["cycle_ms"]:
        slope = first["cycle_ms"] / xs[0]
        x_end = min(xmax, ymax / slope)
        d.line([(px(xs[0]), py(first["cycle_ms"])), (px(x_end), py(slope * x_end))], fill=(150, 150, 150), width=1)
        d.text((px(x_end) + 6, py(slope * x_end) + 2), "full scene in proportion to pixels", fill=(110, 110, 110),
               font=small)
    for i, (label, (view, slices), colour) in enumerate(series):
        pts = []
        for (w, h), x in zip(sizes, xs):
            v = table.get((w, h, view, slices))
            if v and v["cycle_ms"] is not None:
                pts.append((px(x), py(v["cycle_ms"])))
        if len(pts) > 1:
            d.line(pts, fill=colour, width=3)
        for p in pts:
            d.ellipse([p[0] - 4, p[1] - 4, p[0] + 4, p[1] + 4], fill=colour)
        # The legend sits in the band between the floor and the scene's lines.
        ly = py(ymax * 0.42) + 20 * i
        d.line([(W - 260, ly + 8), (W - 230, ly + 8)], fill=colour, width=3)
        d.text((W - 222, ly), label, fill="black", font=small)
    img.save(out)
    return True


# ---- the goals: each figure set against its floor and its goal ----


def frame_cycle_goals(table):
    """The full scene's frame cycle against clear + swap at the two large sizes."""
    goals = []
    for w, h in ((1280, 1024), (1920, 1080)):
        full = table.get((w, h, "full", 50))
        floor = table.get((w, h, "floor", 50))
        if full and floor:
            r = ratio(full["cycle_ms"], floor["cycle_ms"])
            goals.append({
                "figure": f"main-thread frame cycle, full scene, {w}x{h} (ms)",
                "measured": full["cycle_ms"], "floor": floor["cycle_ms"], "ratio": r, "goal": "<= 1.25 x floor",
                "met": r is not None and r <= 1.25,
            })
    return goals


def spin_goals(spins):
    return [{
        "figure": f"wall time of one spin ({s['ticks']} ticks), {s['width']}x{s['height']} (ms)",
        "measured": s["wall_ms"], "floor": s["floor_spin_ms"], "ratio": s["ratio_to_floor"],
        "goal": "<= 1.15 x (6501 x max(1 ms, floor frame cycle))", "met": s["ratio_to_floor"] <= 1.15,
    } for s in spins]


def startup_goals(app, bare):
    """Time to the first frame and peak memory, the demo against a bare window."""
    if not (app and bare):
        return []
    a = median([r["first_frame_ms"] for r in app])
    b = median([r["first_frame_ms"] for r in bare])
    am = median([r["vmhwm_kib"] for r in app]) / 1024
    bm = median([r["vmhwm_kib"] for r in bare]) / 1024
    return [{
        "figure": "process start to first frame shown, median (ms)",
        "measured": a, "floor": b, "ratio": ratio(a, b), "goal": "<= 1.5 x floor",
        "met": ratio(a, b) is not None and ratio(a, b) <= 1.5,
    }, {
        "figure": "peak resident memory (VmHWM), median (MiB)",
        "measured": am, "floor": bm, "ratio": ratio(am, bm), "difference": am - bm,
        "goal": "<= floor + 25 MiB", "met": am - bm <= 25,
    }]


def state_call_goals(frame_calls, self_check):
    """Redundant state calls per steady frame, as the state record's verifying
    mode counts them, trusted only once it has shown it catches repeats."""
    if not frame_calls:
        return []
    worst = max(b.get("record_redundant", 0) for b in frame_calls)
    # The zero counts only when the record caught one deliberate repeat in
    # each watched kind of call, every call it sent passed the counting
    # layer, and the layer saw the program's calls.
    check_ok = bool(self_check) and self_check[0].get("record_redundant") == 4 and \
        self_check[0].get("calls_past_the_layer") == 0 and all(
            b.get("enable_calls", 0) > 0 and b.get("bind_calls", 0) > 0 for b in frame_calls)
    return [{
        "figure": "redundant enable/bind/material/texture-environment calls per steady frame"
                  + ("" if check_ok else " (record's check NOT verified)"),
        "measured": worst, "floor": 0, "ratio": None, "goal": "0", "met": worst == 0 and check_ok,
    }]


def pixel_growth_goals(table):
    """Cost against pixels: the growth from the smallest to the largest size
    against the growth of the pixels."""
    sizes = sorted({(w, h) for (w, h, _, _) in table}, key=lambda s: s[0] * s[1])
    if len(sizes) < 2:
        return []
    goals = []
    lo, hi = sizes[0], sizes[-1]
    pixel_growth = (hi[0] * hi[1]) / (lo[0] * lo[1])
    for view, slices in (("full", 50), ("full", 10), ("full", 5), ("floor", 50)):
        a = table.get((lo[0], lo[1], view, slices))
        b = table.get((hi[0], hi[1], view, slices))
        if a and b and a["cycle_ms"]:
            growth = b["cycle_ms"] / a["cycle_ms"]
            goals.append({
                "figure": f"frame cycle growth {lo[0]}x{lo[1]} -> {hi[0]}x{hi[1]}, {view}"
                          + (f" {slices} slices" if view == "full" else ""),
                "measured": growth, "floor": pixel_growth, "ratio": growth / pixel_growth,
                "goal": "no faster than pixels (ratio <= 1)", "met": growth <= pixel_growth,
            })
    return goals


# ---- frame_cycles.csv ----


def write_frame_cycles_csv(table, path):
    with open(path, "w", newline="") as f:
        wr = csv.writer(f)
        wr.writerow(["width", "height", "pixels", "view", "slices", "rounds", "frames", "cycle_ms", "draw_ms",
                     "finish_ms", "present_ms", "rest_ms", "process_cpu_ms"])
        for (w, h, view, slices), v in sorted(table.items(), key=lambda kv: (kv[0][0] * kv[0][1], kv[0][2], -kv[0][3])):
            wr.writerow([w, h, w * h, view, slices, v["rounds"], v["frames"]] +
                        [fmt(v.get(k), 4) for k in ("cycle_ms", "draw_ms", "finish_ms", "present_ms", "rest_ms", "cpu_ms")])


# ---- the results files: sections, each a list of lines ----


def machine_section(title, machine, fmt_lines=()):
    """The file's heading, the run's date and the machine it ran on."""
    fields = {}
    renderer = []
    for line in machine.splitlines():
        key, _, value = line.partition(":")
        if key.strip() == "OpenGL renderer string":
            renderer.insert(0, value.strip())
        elif key.strip() == "Accelerated":
            renderer.append("accelerated" if value.strip() == "yes" else "not accelerated")
        elif value and not key.startswith("OpenGL"):
            fields[key.strip()] = value.strip()
    md = [f"# {title}", "",
          f"Made by `bench/run_benchmarks.sh` on {fields.get('date', 'an unknown date')}; every figure is set "
          "against a floor measured in the same run.", "",
          f"Machine: {fields.get('cores', '?')} cores of {fields.get('cpu', 'an unknown CPU')}, Linux "
          f"{fields.get('kernel', '?')}, Qt {fields.get('qt', '?')}, Mesa {fields.get('mesa', '?')}"
          + (f", {', '.join(renderer)}" if renderer else "") + "; load average "
          f"{fields.get('load_before', '?')} before and {fields.get('load_after', '?')} after the run "
          "(1, 5 and 15 minutes).", ""]
    if fmt_lines:
        md += [f"Pixel format the view got: {fmt_lines[0]['description']}.", ""]
    return md


def goals_section(goals):
    if not goals:
        return []
    md = ["## Goals", "", "| figure | measured | floor | ratio | goal | met |", "|---|---|---|---|---|---|"]
    for g in goals:
        extra = f" (+{g['difference']:.1f} MiB)" if "difference" in g else ""
        md.append(f"| {g['figure']} | {fmt(g['measured'])}{extra} | {fmt(g['floor'])} | {fmt(g['ratio'])} | "
                  f"{g['goal']} | {'yes' if g['met'] else 'no'} |")
    md.append("")
    return md


def view_choice_section(views):
    if not views:
        return []
    md = ["## The view's implementation (1280x1024, clearing only, continuous redraw)", "",
          "| candidate | ms per frame (rounds) | mean | process CPU ms per frame |", "|---|---|---|---|"]
    by = {}
    for v in views:
        by.setdefault(v["candidate"], []).append(v)
    for cand, vs in by.items():
        md.append(f"| {cand} | {', '.join(fmt(v['ms_per_frame']) for v in vs)} | "
                  f"{fmt(mean([v['ms_per_frame'] for v in vs]))} | {fmt(mean([v['cpu_ms_per_frame'] for v in vs]))} |")
    md += ["", "widget: `QOpenGLWidget` composited by the toolkit; native: a `QWindow` with its own context in a "
           "window container, next frame by a posted event (what the program uses); native-update: the same "
           "window with `QWindow::requestUpdate()` (the toolkit's throttled update).", ""]
    return md


def frame_cycle_section(table, plotted):
    if not table:
        return []
    md = ["## Frame cycle of the window by size and tessellation", "",
          "Median over the rounds. draw: glClear to the swap (sending the frame); finish: a glFinish before the "
          "swap (the software rasteriser completing the frame); present: the swap; rest: the main thread "
          "between frames (events, labels, ticks).", "",
          "| size | view | slices | cycle ms | draw | finish | present | rest | vs floor | process CPU ms | CPU vs floor |",
          "|---|---|---|---|---|---|---|---|---|---|---|"]
    for (w, h, view, slices), v in sorted(table.items(), key=lambda kv: (kv[0][0] * kv[0][1], kv[0][2] != "floor", -kv[0][3])):
        fl = table.get((w, h, "floor", 50))
        md.append(f"| {w}x{h} | {view} | {slices if view == 'full' else '-'} | {fmt(v['cycle_ms'])} | "
                  f"{fmt(v['draw_ms'])} | {fmt(v['finish_ms'])} | {fmt(v['present_ms'])} | {fmt(v['rest_ms'])} | "
                  f"{fmt(ratio(v['cycle_ms'], fl['cycle_ms']) if fl else None)} | {fmt(v.get('cpu_ms'))} | "
                  f"{fmt(ratio(v.get('cpu_ms'), fl.get('cpu_ms')) if fl else None)} |")
    md.append("")
    if plotted:
        md += ["`bench/run_benchmarks.sh` plots these cycles against the window's pixels in "
               "`frame_cycle_vs_pixels.png` next to its raw figures.", ""]
    return md


def spin_section(spins):
    if not spins:
        return []
    md = ["## Spins", "", "| size | wall ms | ticks | frames | ms per tick | frames per tick | floor cycle ms | "
          "full cycle ms | vs 6501 x floor | vs 6.501 s | process CPU ms per tick |",
          "|---|---|---|---|---|---|---|---|---|---|---|"]
    for s in spins:
        md.append(f"| {s['width']}x{s['height']} | {fmt(s['wall_ms'], 0)} | {s['ticks']} | {s['frames']} | "
                  f"{fmt(s['ms_per_tick'], 3)} | {fmt(s['frames_per_tick'], 3)} | {fmt(s['floor_cycle_ms'], 3)} | "
                  f"{fmt(s['full_cycle_ms'], 3)} | {fmt(s['ratio_to_floor'])} | {fmt(s['ratio_to_6501ms'])} | "
                  f"{fmt(s.get('cpu_ms_per_tick'), 3)} |")
    md.append("")
    return md


def startup_section(app, bare):
    if not (app and bare):
        return []
    md = ["## Start-up and memory (medians)", "",
          "| program | runs | to main ms | window built ms | first frame ms | peak at built MiB | "
          "peak after first frame MiB | peak MiB |", "|---|---|---|---|---|---|---|---|"]
    for name, rs in (("demo", app), ("bare window", bare)):
        md.append(f"| {name} | {len(rs)} | {fmt(median([r['main_ms'] for r in rs]), 1)} | "
                  f"{fmt(median([r['built_ms'] for r in rs]), 1)} | {fmt(median([r['first_frame_ms'] for r in rs]), 1)} | "
                  f"{fmt(median([r['vmhwm_built_kib'] for r in rs]) / 1024, 1)} | "
                  f"{fmt(median([r['vmhwm_first_frame_kib'] for r in rs]) / 1024, 1)} | "
                  f"{fmt(median([r['vmhwm_kib'] for r in rs]) / 1024, 1)} |")
    md.append("")
    return md


def first_frame_section(first):
    if not first:
        return []
    md = ["## First frame of a fresh context, offscreen 1280x1024", "",
          "| objects drawn | first frame ms | of it: uploads of every level ms (pictures) "
          "| second frame ms | pictures decoded | peak growth over the first frame MiB |",
          "|---|---|---|---|---|---|"]
    for r in first:
        what = r["what"]
        md.append(f"| {what} | {fmt(r['first_frame_ms'], 1)} | "
                  f"{fmt(r.get('upload_ms'), 1)} ({r.get('uploads')}) | {fmt(r['second_frame_ms'], 1)} | {r['decodes']} | "
                  f"{fmt(r['peak_first_frame_kib'] / 1024, 1)} |")
    md += ["", "Fitting the pictures to powers of two is measured apart, in the scene frame results "
           "(`BM_ScaleToTexture`).", ""]
    return md


def scene_frame_section(scene):
    if not scene:
        return []
    frames = [b for b in scene if b["name"].startswith("BM_Frame")]
    md = ["## Scene frame without a window (offscreen, glFinish per frame)", "",
          "| benchmark | ms per frame (wall) |", "|---|---|"]
    for b in frames:
        md.append(f"| {b['name']} | {fmt(b['real_time'], 3)} |")
    md.append("")
    scale = {b["name"].split("/")[1]: b for b in scene if b["name"].startswith("BM_ScaleToTexture")}
    if "ours" in scale and "glu" in scale:
        ours, glu = scale["ours"]["real_time"], scale["glu"]["real_time"]
        md += ["## Fitting the pictures to their texture sizes", "",
               f"The {fmt(scale['ours'].get('pictures'), 0)} distinct pictures of the program's scene scaled to "
               "their power-of-two texture sizes, as the first frame does, in the same run:", "",
               "| scaler | ms for all | against gluScaleImage |", "|---|---|---|",
               f"| the program's (`scene::ScaleImageRGBA`) | {fmt(ours, 2)} | {fmt(ratio(ours, glu), 3)} |",
               f"| `gluScaleImage` | {fmt(glu, 2)} | 1 |", ""]
    return md


def state_calls_section(frame_calls):
    if not frame_calls:
        return []
    cats = ["enable", "bind", "material", "texenv", "other_state"]
    md = ["## OpenGL state calls per frame (counting layer, offscreen)", "",
          "| frame | " + " | ".join(f"{c} calls" for c in cats) +
          " | through the record | outside it | redundant (record's check) |",
          "|---|" + "---|" * (len(cats) + 3)]
    for b in frame_calls:
        md.append(f"| {b['name'].split('/')[1]} | " + " | ".join(
            f"{fmt(b.get(c + '_calls'), 0)}" for c in cats) +
            f" | {fmt(b.get('record_calls'), 0)} | {fmt(b.get('outside_record_calls'), 0)}"
            f" | {fmt(b.get('record_redundant'), 0)} |")
    md += ["", "other_state: the per-frame state and the light settings that every frame sets again "
           "(light model, depth function, hint, shade model, light colours and attenuations); the light "
           "settings are the calls made outside the record.", ""]
    return md


BENCHMARKS = {
    # name: (title, raw files)
    "gl_calls": ("OpenGL state calls per frame", ["gl_calls.json"]),
    "scene_frame": ("The scene's frame without a window", ["scene_frame.json"]),
    "first_frame": ("The first frame of a fresh context", ["first_frame.jsonl"]),
    "view_choice": ("The view's implementation", ["view_choice.jsonl"]),
    "frame_cycles": ("Frame cycles of the window", ["frame_cycles.jsonl"]),
    "spins": ("Spins in the window", ["spin.jsonl"]),
    "startup": ("Start-up and memory", ["startup.jsonl"]),
}


def main():
    raw = Path(sys.argv[1])
    results = Path(sys.argv[2])
    names = sys.argv[3:] or [n for n, (_, files) in BENCHMARKS.items() if all((raw / f).exists() for f in files)]
    machine = raw.joinpath("machine.txt").read_text() if raw.joinpath("machine.txt").exists() else ""
    cycles = [r for r in lines(raw / "frame_cycles.jsonl") if r.get("bench") == "frame_cycle"]
    fmt_lines = [r for r in lines(raw / "frame_cycles.jsonl") if r.get("bench") == "format"]
    spins = [r for r in lines(raw / "spin.jsonl") if r.get("bench") == "spin"]
    startup = lines(raw / "startup.jsonl")
    views = lines(raw / "view_choice.jsonl")
    first = lines(raw / "first_frame.jsonl")
    calls = gbench(raw / "gl_calls.json")
    scene = gbench(raw / "scene_frame.json")

    table = frame_cycle_table(cycles)
    app = [r for r in startup if r.get("program") == "app"]
    bare = [r for r in startup if r.get("program") == "floor"]
    self_check = [b for b in calls if b["name"].startswith("BM_RecordCatchesRepeats")]
    frame_calls = [b for b in calls if b["name"].startswith("BM_FrameCalls")]

    sections = {
        "gl_calls": (state_call_goals(frame_calls, self_check), state_calls_section(frame_calls)),
        "scene_frame": ([], scene_frame_section(scene)),
        "first_frame": ([], first_frame_section(first)),
        "view_choice": ([], view_choice_section(views)),
        "frame_cycles": (frame_cycle_goals(table) + pixel_growth_goals(table), None),
        "spins": (spin_goals(spins), spin_section(spins)),
        "startup": (startup_goals(app, bare), startup_section(app, bare)),
    }
    if "frame_cycles" in names:
        plotted = plot(table, raw / "frame_cycle_vs_pixels.png")
        write_frame_cycles_csv(table, raw / "frame_cycles.csv")
        sections["frame_cycles"] = (sections["frame_cycles"][0], frame_cycle_section(table, plotted))

    results.mkdir(parents=True, exist_ok=True)
    all_goals = []
    for name in names:
        title, _ = BENCHMARKS[name]
        goals, body = sections[name]
        all_goals += goals
        md = (machine_section(title, machine, fmt_lines if name in ("frame_cycles", "spins") else ())
              + goals_section(goals) + body)
        (results / f"{name}.md").write_text("\n".join(md).rstrip() + "\n")
        print(f"wrote {results / (name + '.md')}")
    (raw / "summary.json").write_text(json.dumps({"machine": machine, "goals": all_goals}, indent=2) + "\n")
    for g in all_goals:
        print(f"{'met ' if g['met'] else 'MISS'}  {g['figure']}: {fmt(g['measured'])} vs {fmt(g['floor'])}"
              f" (ratio {fmt(g['ratio'])}, goal {g['goal']})")


if __name__ == "__main__":
    main()
