#!/usr/bin/env bash
# The benchmarks of this tree against those of an earlier commit, both built
# in Release from their own sources and run in turns in the same session, so
# that a change in the machine's load touches both alike:
#
#   bench/ab_commits.sh BASE [ROUNDS]
#
# BASE is the commit to compare with; ROUNDS (default 4) the number of rounds,
# each running both builds in alternating order (A B, B A, ...). Per round and
# build: the redundant-call counts (gl_calls_bench), the offscreen frame cost
# of every case (scene_frame_bench), the first frame of a fresh context
# (first_frame_probe), the window's frame cycles at 1280 x 1024
# (app_frames_qtbench) and start-up with peak memory (startup_runs.py).
# QUARLEN_AB_SPINS=1 adds one spin in the window per build and round. Once per
# build, callgrind counts the instructions of a frame of scene_probe (the
# whole scene, and with 5 slices per reel) with the renderer on the calling
# thread: a figure the machine's load does not change.
# ab_commits.py compares the medians and sets each ratio against the spread
# of the same build's own rounds. Results: bench/results/ab_commits.md (the raw
# figures stay in the build folder).
# QUARLEN_AB_DIR picks the folder for the two builds (default build-ab-commits).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:?usage: bench/ab_commits.sh BASE [ROUNDS]}
rounds=${2:-4}
spins=${QUARLEN_AB_SPINS:-0}
work=${QUARLEN_AB_DIR:-$root/build-ab-commits}
out=$root/bench/results/ab_commits.md
jobs=${QUARLEN_JOBS:-$(nproc)}

"$root/tools/install_packages.sh" --bench
targets=(gl_calls_bench scene_frame_bench first_frame_probe scene_probe app_frames_qtbench startup_app_qtbench
         startup_floor_qtbench)

# The earlier commit's whole tree, as committed.
rm -rf "$work/base-src"
mkdir -p "$work/base-src"
git -C "$root" archive "$base" | tar -x -C "$work/base-src"
declare -A src=([base]=$work/base-src [head]=$root)
declare -A bin
for side in base head; do
  cmake -S "${src[$side]}" -B "$work/$side" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_BENCH=ON -DQUARLEN_BUILD_SOAK=OFF >/dev/null
  cmake --build "$work/$side" -j "$jobs" --target "${targets[@]}"
  bin[$side]=$work/$side/bench
done

quiet() { grep -v -e 'root_visual' -e 'XDG_RUNTIME_DIR' >&2 || true; }
# Tags every JSON line with the build, round and load it was measured under.
tag() { sed "s/^{/{\"side\":\"$1\",\"round\":$2,\"load\":\"$(cut -d' ' -f1 /proc/loadavg)\",/"; }

# One round of one build: run_round SIDE ROUND BIN FILE
run_round() {
  local side=$1 round=$2 b=$3 file=$4
  "$b/gl_calls_bench" --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; [print(json.dumps({"bench":"gl_calls","name":x["name"],**{k:v for k,v in x.items() if k.endswith(("_calls","_redundant","_errors","_watched","_lists","_begin_end"))}})) for x in json.load(sys.stdin)["benchmarks"]]' |
    tag "$side" "$round" >>"$file"
  "$b/scene_frame_bench" --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; [print(json.dumps({"bench":"scene_frame","name":x["name"],"real_ms":x["real_time"]/1e6 if x["time_unit"]=="ns" else x["real_time"]})) for x in json.load(sys.stdin)["benchmarks"]]' |
    tag "$side" "$round" >>"$file"
  "$b/first_frame_probe" all | tag "$side" "$round" >>"$file"
  "$b/app_frames_qtbench" cycles 1.5 1 1280x1024 2> >(quiet) | grep '"frame_cycle"' | tag "$side" "$round" >>"$file"
  /usr/bin/python3 "$root/bench/startup_runs.py" "$b/startup_app_qtbench" "$b/startup_floor_qtbench" 2 2 2> >(quiet) |
    tag "$side" "$round" >>"$file"
  if [[ "$spins" == 1 ]]; then
    "$b/app_frames_qtbench" spin 1280x1024 1 2> >(quiet) | grep '"bench":"spin"' | tag "$side" "$round" >>"$file"
  fi
}

rounds_on_display() {
  local file=$1
  for ((round = 0; round < rounds; ++round)); do
    order=(base head)
    ((round % 2 == 1)) && order=(head base)
    for side in "${order[@]}"; do
      echo "round $round: $side" >&2
      run_round "$side" "$round" "${bin[$side]}" "$file"
    done
  done
}

# Instructions per frame, counted by callgrind between the probe's markers.
count_instructions() {
  local side=$1 b=$2 file=$3 frames=5
  for variant in full slices5; do
    # A plain run first, so that no shader is compiled inside the counted frames.
    LP_NUM_THREADS=0 "$b/scene_probe" loop 2 "$variant" 1280 1024 >/dev/null
    ir=$(LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrames*' \
           --callgrind-out-file=/dev/null "$b/scene_probe" loop "$frames" "$variant" 1280 1024 2>&1 |
         sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
    echo "{\"bench\":\"instructions\",\"what\":\"$variant\",\"per_frame\":$((ir / frames))}" | tag "$side" 0 >>"$file"
  done
}

mkdir -p "$work"
file=$work/raw.jsonl
: >"$file"
for side in base head; do
  echo "instructions: $side" >&2
  count_instructions "$side" "${bin[$side]}" "$file"
done
{
  echo "base: $(git -C "$root" rev-parse --short "$base")  head: $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ' (with uncommitted changes)')"
  echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)  cores: $(nproc) of $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "mesa: $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo unknown) (llvmpipe)  load before: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$work/machine.txt"
if [[ -n "${DISPLAY:-}" ]]; then
  rounds_on_display "$file"
else
  export -f run_round rounds_on_display tag quiet
  export rounds spins root file
  export bin_base=${bin[base]} bin_head=${bin[head]}
  QUARLEN_XVFB_SCREEN=2560x1600x24 "$root/tools/with_xvfb.sh" bash -c '
    declare -A bin=([base]=$bin_base [head]=$bin_head)
    rounds_on_display "$file"'
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$work/machine.txt"
/usr/bin/python3 "$root/bench/ab_commits.py" "$work" "$out"
