#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them and writes one results file per
# benchmark to bench/results/<name>.md, with the date and the machine of the
# run. Without a display the window benchmarks run on their own Xvfb with openbox.
#
#   bench/run_benchmarks.sh [BENCHMARK...]
#
# BENCHMARK: gl_calls scene_frame first_frame view_choice frame_cycles spins
# startup (default: all of them). Every figure is a ratio against a floor
# measured in the same run, so the run can be repeated on a busy machine; the
# load it saw is written with it. The raw figures, the plot of the frame cycles
# and summary.json stay in the build folder (<build>/raw/).
# QUARLEN_BENCH_BUILD_DIR picks the build folder (default build-bench),
# QUARLEN_JOBS the build's parallel jobs, QUARLEN_BENCH_QUICK=1 shortens every
# phase (for trying the script, not for figures).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_BENCH_BUILD_DIR:-$root/build-bench}
results=$root/bench/results
raw=$build/raw
jobs=${QUARLEN_JOBS:-$(nproc)}
quick=${QUARLEN_BENCH_QUICK:-0}
all=(gl_calls scene_frame first_frame view_choice frame_cycles spins startup)
chosen=("$@")
((${#chosen[@]})) || chosen=("${all[@]}")
for name in "${chosen[@]}"; do
  [[ " ${all[*]} " == *" $name "* ]] || { echo "run_benchmarks.sh: no benchmark '$name' (${all[*]})" >&2; exit 2; }
done
wanted() { [[ " ${chosen[*]} " == *" $1 "* ]]; }

"$root/tools/install_packages.sh" --bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_BENCH=ON >/dev/null
targets=(gl_calls_bench scene_frame_bench first_frame_probe view_choice_qtbench startup_floor_qtbench
         startup_app_qtbench app_frames_qtbench)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
bin=$build/bench

mkdir -p "$raw"

phase=1.5; rounds=3; spins=1; startup_runs=7; gb_time=0.5
if [[ "$quick" == 1 ]]; then phase=0.5; rounds=1; spins=0; startup_runs=2; gb_time=0.1; fi

# Runs a command on the display there is, or on a fresh Xvfb of the given size.
on_display() {
  local screen=$1; shift
  if [[ -n "${DISPLAY:-}" ]]; then
    "$@"
  else
    QUARLEN_XVFB_SCREEN=$screen "$root/tools/with_xvfb.sh" "$@"
  fi
}
# The toolkit's notes about native child windows are not results.
quiet() { grep -v -e 'root_visual' -e 'XDG_RUNTIME_DIR' >&2 || true; }

echo "== machine"
{
  echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores: $(nproc)"
  echo "kernel: $(uname -r)"
  echo "qt: $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)"
  echo "mesa: $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo unknown)"
  echo "load_before: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$raw/machine.txt"
on_display 1280x1024x24 glxinfo -B 2>/dev/null | grep -E 'OpenGL (renderer|version)|Accelerated' >>"$raw/machine.txt" || true
cat "$raw/machine.txt"

if wanted gl_calls; then
  echo "== redundant OpenGL state calls (offscreen)"
  "$bin/gl_calls_bench" --benchmark_out="$raw/gl_calls.json" --benchmark_out_format=json 2>&1 | grep -E '^BM_' || true
fi

if wanted scene_frame; then
  echo "== scene frame cost without a window, and fitting the pictures to texture sizes (offscreen)"
  "$bin/scene_frame_bench" --benchmark_min_time="$gb_time" --benchmark_out="$raw/scene_frame.json" \
    --benchmark_out_format=json 2>&1 | grep -E '^BM_' || true
fi

if wanted first_frame; then
  echo "== first frame of a fresh context (offscreen)"
  : >"$raw/first_frame.jsonl"
  for what in all none only_GLCylinder1 only_GLCylinder2 only_panw only_katw only_pisw only_GLSpaceText2 only_GLSprite1; do
    "$bin/first_frame_probe" "$what" | tee -a "$raw/first_frame.jsonl"
  done
fi

if wanted view_choice; then
  echo "== view candidates at 1280x1024 (only clearing)"
  : >"$raw/view_choice.jsonl"
  for round in 1 2; do
    for candidate in widget native native-update; do
      on_display 2560x1600x24 "$bin/view_choice_qtbench" "$candidate" 1280 1024 2 2> >(quiet) | tee -a "$raw/view_choice.jsonl"
    done
  done
fi

if wanted frame_cycles; then
  echo "== frame cycles of the window: full scene and floor, by size and tessellation"
  sizes=(640x480 800x600 1024x768 1280x1024 1600x900 1920x1080)
  on_display 2560x1600x24 "$bin/app_frames_qtbench" cycles "$phase" "$rounds" "${sizes[@]}" 2> >(quiet) | tee "$raw/frame_cycles.jsonl"
fi

if wanted spins && ((spins > 0)); then
  echo "== spins in the window"
  : >"$raw/spin.jsonl"
  for size in 1280x1024 1920x1080; do
    on_display 2560x1600x24 "$bin/app_frames_qtbench" spin "$size" "$spins" 2> >(quiet) | tee -a "$raw/spin.jsonl"
  done
fi

if wanted startup; then
  echo "== start-up to the first frame and peak memory, against a bare window"
  on_display 1280x1024x24 /usr/bin/python3 "$root/bench/startup_runs.py" "$bin/startup_app_qtbench" \
    "$bin/startup_floor_qtbench" "$startup_runs" 2 2> >(quiet) | tee "$raw/startup.jsonl"
fi

echo "load_after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$raw/machine.txt"

echo "== report"
ran=()
for name in "${chosen[@]}"; do
  [[ $name == spins ]] && ((spins == 0)) && continue
  ran+=("$name")
done
/usr/bin/python3 "$root/bench/report.py" "$raw" "$results" "${ran[@]}"
