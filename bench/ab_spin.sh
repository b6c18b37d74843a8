#!/usr/bin/env bash
# A spin of the program as it is against the program at an earlier commit,
# measured in the same run on the same machine:
#
#   bench/ab_spin.sh BASE [ROUNDS [STEPS]]
#
# BASE is the commit to compare with (required); ROUNDS the number of spins of
# each build (default 3); STEPS a comma-separated choice of the steps below
# (pictures, overdraw, breakdown, spins; default all). Both builds are Release
# builds of the same benchmark sources (this tree's bench/ is laid over the
# earlier commit's), so only the program differs. A BASE whose layout this
# tree's bench/ does not build on takes the benchmarks of the commit named by
# QUARLEN_AB_BENCH_FROM instead. Steps:
#
#   1. pictures: scene_probe draws the same spin ticks and views with both
#      builds; compare_frames.py compares them pixel by pixel;
#   2. overdraw: scene_probe counts the fragments shaded per visible pixel;
#   3. where a frame's time goes: scene_probe draws frames back to back on the
#      offscreen context, as the program does and with one thing left out at
#      a time (the object tree, each object, the textures, the reels' fine
#      tessellation), both builds in turns, timed and, with callgrind, counted
#      in instructions (which the machine's load does not change);
#      frame_breakdown.py turns the differences into frame_breakdown.png and
#      frame_breakdown.json;
#   4. spins: app_frames_qtbench clicks "Spin" in the real window at
#      1280 x 1024 and times it until "Spin" is enabled again, then leaves
#      the window to its idle animation for 5 s, or QUARLEN_AB_IDLE_SECONDS
#      (frames per second, the text's ticks per second), the two builds
#      taking turns (A B B A A B ...), so a change in the machine's load
#      touches both alike; an idle 1 ms timer's tick spacing without a
#      window gives the spin's floor.
#
# The raw JSON lines, frames.json and summary.json go to the build folder
# (<QUARLEN_AB_DIR>/results); the report to bench/results/ab_spin.md. Without a
# display the spins run on their own Xvfb.
# QUARLEN_AB_DIR picks the folder for the two builds (default build-ab).
# QUARLEN_AB_NICE (for example -15, as root) runs the spins step in a
# scheduling group of its own at that nice value: on a machine shared with
# other work (builds in other trees) both builds then run nearly as on an
# otherwise quiet machine, where the frame rate is limited by the renderer
# rather than by the share of the cores the benchmark gets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

quiet() { grep -v -e 'root_visual' -e 'XDG_RUNTIME_DIR' >&2 || true; }

# The spins alone, on the display there is (the script calls itself this way
# under Xvfb): --spins ROUNDS BASE_BIN HEAD_BIN FILE
if [[ "${1:-}" == --spins ]]; then
  rounds=$2
  declare -A bin=([base]=$3 [head]=$4)
  "$4/app_frames_qtbench" ticks 5 2> >(quiet) | grep '"bench":"ticks"' | tee -a "$5"
  for ((round = 0; round < rounds; ++round)); do
    order=(base head)
    ((round % 2 == 1)) && order=(head base)
    for side in "${order[@]}"; do
      load=$(cut -d' ' -f1 /proc/loadavg)
      "${bin[$side]}/app_frames_qtbench" spin 1280x1024 1 2> >(quiet) | grep '"bench":"spin"' |
        sed "s/^{/{\"side\":\"$side\",\"round\":$round,\"load\":\"$load\",/" | tee -a "$5"
      "${bin[$side]}/app_frames_qtbench" idle 1280x1024 "${QUARLEN_AB_IDLE_SECONDS:-5}" 2> >(quiet) | grep '"bench":"idle"' |
        sed "s/^{/{\"side\":\"$side\",\"round\":$round,/" | tee -a "$5"
    done
  done
  exit 0
fi

# Instructions per frame of each what-if, counted by callgrind with the
# renderer on the calling thread (the count does not depend on the machine's
# load): --instructions BASE_BIN HEAD_BIN FILE
if [[ "${1:-}" == --instructions ]]; then
  declare -A bin=([base]=$2 [head]=$3)
  frames=5
  for variant in full floor notex slices5 noaxes hide_GLSprite1 hide_GLSpaceText2 hide_panw hide_katw hide_pisw; do
    for side in base head; do
      # A plain run first, so that no shader is compiled inside the counted frames.
      LP_NUM_THREADS=0 "${bin[$side]}/scene_probe" loop 2 "$variant" 1280 1024 >/dev/null
      ir=$(LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrames*' \
             --callgrind-out-file=/dev/null "${bin[$side]}/scene_probe" loop "$frames" "$variant" 1280 1024 2>&1 |
           sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
      echo "{\"side\":\"$side\",\"what\":\"$variant\",\"instructions_per_frame\":$((ir / frames))}" | tee -a "$4"
    done
  done
  exit 0
fi

base=${1:?usage: bench/ab_spin.sh BASE [ROUNDS [STEPS]]}
rounds=${2:-3}
steps=,${3:-pictures,overdraw,breakdown,spins},
step() { [[ $steps == *",$1,"* ]]; }
work=${QUARLEN_AB_DIR:-$root/build-ab}
out=$work/results
report=$root/bench/results/ab_spin.md
jobs=${QUARLEN_JOBS:-2}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}

"$root/tools/install_packages.sh" --bench

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# The earlier program's sources, with this tree's benchmarks laid over them.
base_src=$work/base-src
base_commit=$(git -C "$root" rev-parse --verify "$base^{commit}")
rm -rf "$base_src"
mkdir -p "$base_src"
git -C "$root" archive "$base_commit" | tar -x -C "$base_src"
rm -rf "$base_src/bench"
if [[ -n ${QUARLEN_AB_BENCH_FROM:-} ]]; then
  git -C "$root" archive "$QUARLEN_AB_BENCH_FROM" bench | tar -x -C "$base_src"
else
  cp -r "$root/bench" "$base_src/bench"
fi
rm -rf "$base_src/bench/results"

targets=(scene_probe app_frames_qtbench)
declare -A bin
for side in base head; do
  src=$root
  [[ $side == base ]] && src=$base_src
  cmake -S "$src" -B "$work/$side" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
  cmake --build "$work/$side" -j "$jobs" --target "${targets[@]}"
  bin[$side]=$work/$side/bench
done

rm -rf "$out"
mkdir -p "$out/raw"
{
  echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo "base: $base_commit"
  echo "head: $(git -C "$root" rev-parse HEAD)$(git -C "$root" diff --quiet HEAD -- scene app interaction || echo ' (with changes not committed)')"
  echo "cores: $(nproc)"
  echo "cpu: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
  echo "mesa: $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo unknown)"
  echo "load_before: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$out/raw/machine.txt"

if step pictures; then
  echo "== pictures: the same spin ticks and views drawn by both builds"
  for side in base head; do
    rm -rf "$work/frames-$side"
    mkdir -p "$work/frames-$side"
    "${bin[$side]}/scene_probe" frames "$work/frames-$side" 1280 1024
  done
  /usr/bin/python3 "$root/bench/compare_frames.py" "$work/frames-base" "$work/frames-head" --json "$out/frames.json"
fi

if step overdraw; then
  echo "== overdraw (fragments shaded per visible pixel)"
  for side in base head; do
    "${bin[$side]}/scene_probe" overdraw 1280 1024 | sed "s/^{/{\"side\":\"$side\",/" >>"$out/raw/overdraw.jsonl"
  done
  grep '"probe":"overdraw"' "$out/raw/overdraw.jsonl" | grep '"side":"head"' || true
fi

if step breakdown; then
  echo "== where a frame's time goes (offscreen, CPU time per frame), the builds taking turns"
  variants=(full floor notex slices5 noaxes hide_GLSprite1 hide_GLSpaceText2 hide_panw hide_katw hide_pisw)
  for ((round = 0; round < rounds; ++round)); do
    for variant in "${variants[@]}"; do
      order=(base head)
      ((round % 2 == 1)) && order=(head base)
      for side in "${order[@]}"; do
        "${bin[$side]}/scene_probe" loop "${QUARLEN_AB_FRAMES:-200}" "$variant" 1280 1024 |
          sed "s/^{/{\"side\":\"$side\",\"round\":$round,\"what\":\"$variant\",/" >>"$out/raw/breakdown.jsonl"
      done
    done
  done
  if command -v valgrind >/dev/null; then
    "$0" --instructions "${bin[base]}" "${bin[head]}" "$out/raw/instructions.jsonl"
  fi
  /usr/bin/python3 "$root/bench/frame_breakdown.py" "$out"
fi

if step spins; then
  echo "== spins and the idle animation at 1280x1024, the builds taking turns"
  spin_args=(--spins "$rounds" "${bin[base]}" "${bin[head]}" "$out/raw/spin.jsonl")
  echo "idle: ${QUARLEN_AB_IDLE_SECONDS:-5} s of idle animation a round" >>"$out/raw/machine.txt"
  niced=()
  if [[ -n "${QUARLEN_AB_NICE:-}" ]]; then
    echo "nice: the spins step (display server included) in a scheduling group of its own at nice $QUARLEN_AB_NICE" \
      >>"$out/raw/machine.txt"
    # A new session gets a scheduling group of its own (autogroup), whose nice
    # value weighs it against the other sessions' groups.
    niced=(setsid bash -c 'echo "$1" >/proc/self/autogroup && shift && exec "$@"' _ "$QUARLEN_AB_NICE")
  fi
  if [[ -n "${DISPLAY:-}" ]]; then
    "${niced[@]}" "$0" "${spin_args[@]}"
  else
    QUARLEN_XVFB_SCREEN=2560x1600x24 "${niced[@]}" "$root/tools/with_xvfb.sh" "$0" "${spin_args[@]}"
  fi
fi
echo "load_after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/raw/machine.txt"

/usr/bin/python3 - "$out" <<'EOF'
import json, statistics, sys
out = sys.argv[1]
import os
def lines(path):
    return [json.loads(l) for l in open(path) if l.strip()] if os.path.exists(path) else []
rows = lines(f"{out}/raw/spin.jsonl")
spins = [r for r in rows if r["bench"] == "spin"]
idle = [r for r in rows if r["bench"] == "idle"]
ticks = [r for r in rows if r["bench"] == "ticks"]
frames = json.load(open(f"{out}/frames.json"))["summary"] if os.path.exists(f"{out}/frames.json") else None
over = [r for r in lines(f"{out}/raw/overdraw.jsonl") if r.get("probe") == "overdraw"]
by = {s: [r for r in spins if r["side"] == s] for s in ("base", "head")}
idle_by = {s: [r for r in idle if r["side"] == s] for s in ("base", "head")}
med = {s: statistics.median(r["wall_ms"] for r in by[s]) for s in by if by[s]}
cpu = {s: statistics.median(r["cpu_ms_per_tick"] for r in by[s]) for s in by if by[s]}
# Each round's pair, so that a slow stretch of the machine touches both.
pairs = [h["wall_ms"] / b["wall_ms"] for b, h in zip(by["base"], by["head"])]
summary = {
    "base_spin_ms_median": med.get("base"), "head_spin_ms_median": med.get("head"),
    "ratio_head_to_base": med["head"] / med["base"] if len(med) == 2 else None,
    "ratio_per_round": pairs,
    "cpu_ms_per_tick": cpu,
    "ticks": sorted({r["ticks"] for r in spins}),
    "idle_timer_spacing_ms": ticks[0]["spacing_ms"] if ticks else None,
    "spin_floor_ms": ticks[0]["spin_floor_ms"] if ticks else None,
    "idle_fps_median": {s: statistics.median(r["fps"] for r in idle_by[s]) for s in idle_by if idle_by[s]},
    "idle_text_ticks_per_s_median": {s: statistics.median(r["text_ticks_per_s"] for r in idle_by[s])
                                     for s in idle_by if idle_by[s]},
    "pictures": frames,
    "overdraw_default_view": {o["side"]: {"in_order": o["in_order_per_visible"],
                                          "after_cover_depth": o["after_cover_depth_per_visible"]}
                              for o in over if o["view"] == "default"},
}
json.dump(summary, open(f"{out}/summary.json", "w"), indent=1)
with open(f"{out}/ab_spin.md", "w") as f:
    f.write("# A spin and the idle animation, A/B\n\n" + "".join(f"- {l}" for l in open(f"{out}/raw/machine.txt")) + "\n")
    f.write("| round | build | spin s | ms per tick | CPU ms per tick | frames | load |\n|---|---|---|---|---|---|---|\n")
    for r in spins:
        f.write(f"| {r['round']} | {r['side']} | {r['wall_ms'] / 1000:.1f} | {r['ms_per_tick']:.2f} | "
                f"{r['cpu_ms_per_tick']:.2f} | {r['frames']} | {r['load']} |\n")
    if summary["ratio_head_to_base"]:
        f.write(f"\nMedian spin: base {med['base'] / 1000:.1f} s, head {med['head'] / 1000:.1f} s, "
                f"ratio {summary['ratio_head_to_base']:.3f} (per round: "
                + ", ".join(f"{p:.3f}" for p in pairs) + ").\n")
    if ticks:
        f.write(f"\nAn idle 1 ms timer ticks every {ticks[0]['spacing_ms']:.3f} ms here: 6501 ticks take "
                f"{ticks[0]['spin_floor_ms'] / 1000:.2f} s at the least.\n")
    if idle:
        f.write("\n| round | build | idle fps | text ticks per s | text ticks per frame |\n|---|---|---|---|---|\n")
        for r in idle:
            f.write(f"| {r['round']} | {r['side']} | {r['fps']:.1f} | {r['text_ticks_per_s']:.0f} | "
                    f"{r['text_ticks_per_frame']:.2f} |\n")
        fps = summary["idle_fps_median"]
        if len(fps) == 2:
            idle_pairs = [h["fps"] / b["fps"] for b, h in zip(idle_by["base"], idle_by["head"])]
            f.write(f"\nMedian idle frames per second: base {fps['base']:.1f}, head {fps['head']:.1f}, ratio "
                    f"{fps['head'] / fps['base']:.3f} (per round: " + ", ".join(f"{p:.3f}" for p in idle_pairs) + ").\n")
    if frames:
        f.write(f"\nPictures: {frames['frames']} frames, worst max difference {frames['max']}, "
                f"worst mean {frames['mean_of_worst_frame']:.5f} ({'within' if frames['within'] else 'BEYOND'} "
                f"{frames['limit_max']} / {frames['limit_mean']}).\n")
print(open(f"{out}/ab_spin.md").read())
EOF
cp "$out/ab_spin.md" "$report"
