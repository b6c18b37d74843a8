#!/usr/bin/env bash
# Looks for heap corruption in the soak harness, which builds the window as the
# program does and closes it during a spin: RUNS short runs of a Debug build
# with glibc's own heap checking (every free checked, no thread cache that
# could hide a bad free, freed and new memory filled with a pattern), then
# one run under valgrind memcheck. Every run has its own Xvfb; every KILL_EVERY-th
# run has that Xvfb killed half-way, to see what a lost display does.
#
#   tools/soak/heap_check.sh [RUNS [SECONDS [LOG]]]
#
# RUNS defaults to 30, SECONDS (length of each run) to 40; one line per run,
# and a summary, go to stdout and to LOG (default build-soak-debug/heap_check.log).
# Environment: QUARLEN_HEAP_KILL_EVERY (default 5; 0: never), QUARLEN_VALGRIND_SECONDS
# (default 120; 0: no valgrind run). Needs valgrind (tools/install_packages.sh --heap).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUARLEN_HEAP_BUILD_DIR:-$root/build-soak-debug}
runs=${1:-30}
seconds=${2:-40}
log=${3:-$build/heap_check.log}
kill_every=${QUARLEN_HEAP_KILL_EVERY:-5}
valgrind_seconds=${QUARLEN_VALGRIND_SECONDS:-120}

"$root/tools/install_packages.sh" --heap
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARLEN_BUILD_TESTS=OFF \
  -DQUARLEN_BUILD_BENCH=OFF -DQUARLEN_BUILD_SOAK=ON -DQUARLEN_SANITIZE= >/dev/null
cmake --build "$build" -j "${QUARLEN_JOBS:-$(nproc)}" --target soak_harness
harness=$build/tools/soak/soak_harness
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$log"
say() { echo "$*" | tee -a "$log"; }

# What glibc, the kernel or the shell say when the heap is damaged or a run crashes.
heap_marks='corrupted|free\(\): |malloc\(\): |double free|munmap_chunk|realloc\(\): |Segmentation fault|Aborted|core dumped'

# One run inside its own display. With a kill time, the display's server is
# ended that many seconds in.
one_run() {
  local kill_after=$1
  shift
  if ((kill_after > 0)); then
    "$@" &
    local pid=$!
    sleep "$kill_after"
    kill "$QUARLEN_XVFB_PID" 2>/dev/null || true
    local status=0
    wait "$pid" || status=$?
    return "$status"
  fi
  "$@"
}
export -f one_run

minutes=$(awk -v s="$seconds" 'BEGIN { printf "%.4f", s / 60 }')
glibc_check=(env LD_PRELOAD=libc_malloc_debug.so.0
  GLIBC_TUNABLES=glibc.malloc.check=3:glibc.malloc.tcache_count=0:glibc.malloc.perturb=165)
passed=0 lost_ok=0 damaged=0 other=0
say "heap_check: $runs runs of $seconds s, Debug harness with glibc malloc checking, $(date -u '+%Y-%m-%d %H:%M UTC')"
for i in $(seq 1 "$runs"); do
  kill_after=0
  if ((kill_every > 0 && i % kill_every == 0)); then kill_after=$((seconds / 2)); fi
  status=0
  nice -n 10 "$root/tools/with_xvfb.sh" bash -c 'one_run "$@"' one_run "$kill_after" \
    "${glibc_check[@]}" "$harness" --minutes "$minutes" --out /dev/null >"$work/run.out" 2>&1 || status=$?
  marks=$(grep -Eo "$heap_marks" "$work/run.out" | sort -u | paste -sd, - || true)
  lost=$(grep -c "OS Error : the connection to the display was lost" "$work/run.out" || true)
  if [[ -n $marks ]]; then
    damaged=$((damaged + 1)); verdict="HEAP OR CRASH: $marks"
    cp "$work/run.out" "$build/heap_check_run$i.out"
  elif ((kill_after > 0)); then
    if [[ $status -eq 1 && $lost -gt 0 ]]; then lost_ok=$((lost_ok + 1)); verdict="display killed: message, exit 1"
    else other=$((other + 1)); verdict="display killed: UNEXPECTED exit $status"; cp "$work/run.out" "$build/heap_check_run$i.out"; fi
  elif [[ $status -eq 0 ]] || grep -q '^Result: ' "$work/run.out"; then
    # Figures written: the run itself ended cleanly (a short run may miss a figure's limit).
    passed=$((passed + 1))
    verdict="clean end, figures written, exit $status ($(grep -Eo 'frames drawn \| [0-9]+' "$work/run.out" | tr -d '|' || true)$(grep -q 'FAIL' "$work/run.out" && echo "; a figure missed its limit: $(grep -F '| FAIL |' "$work/run.out" | cut -d'|' -f2 | paste -sd, -)" || true))"
  else
    other=$((other + 1)); verdict="UNEXPECTED exit $status"; cp "$work/run.out" "$build/heap_check_run$i.out"
  fi
  say "run $i: $verdict"
done
say "summary: $runs runs, $passed clean ends, $lost_ok lost displays handled, $damaged heap or crash reports, $other other"

if ((valgrind_seconds > 0)); then
  vminutes=$(awk -v s="$valgrind_seconds" 'BEGIN { printf "%.4f", s / 60 }')
  status=0
  # llvmpipe without its rasteriser threads: bearable under valgrind.
  nice -n 10 "$root/tools/with_xvfb.sh" env LP_NUM_THREADS=0 valgrind --tool=memcheck --error-exitcode=99 \
    --num-callers=40 --log-file="$build/valgrind.log" "$harness" --minutes "$vminutes" --warmup-seconds 10 \
    --out /dev/null >"$work/run.out" 2>&1 || status=$?
  summary=$(grep -E 'ERROR SUMMARY|definitely lost|Invalid (read|write|free)' "$build/valgrind.log" | sed 's/^==[0-9]*== //' | sort | uniq -c | paste -sd';' - || true)
  frames=$(grep -Eo 'frames drawn \| [0-9]+' "$work/run.out" | tr -d '|' || true)
  spins=$(grep -Eo 'spins completed or started \| [0-9]+' "$work/run.out" | tr -d '|' || true)
  say "valgrind: $valgrind_seconds s, exit $status, $spins, $frames; $summary (full log: $build/valgrind.log)"
fi
((damaged == 0 && other == 0))
