#!/usr/bin/env bash
# Leaves the demo running with its idle animation and a new spin each time
# "Spin" comes back, and checks what a long run could wear down: resident
# memory (growth after warm-up below 2 MiB), errors (OpenGL and others: none),
# every stored angle within -180..180, and a steady frame rate (the last
# minute within 10 % of the first after warm-up). The harness builds the
# window exactly as the program does (tools/soak/soak_harness.cpp).
#
#   tools/soak.sh [MINUTES [RESULTS_FILE]]
#
# MINUTES defaults to 20, RESULTS_FILE to tools/soak/results.md (replaced).
# A short check: tools/soak.sh 2 /tmp/soak.md. It runs on its own Xvfb with
# openbox (QUARLEN_USE_DISPLAY=1 uses the inherited $DISPLAY instead), at
# lowered priority (nice 10), so other load on the machine shows in the
# frame-rate figures.
#
# QUARLEN_SOAK_SANITIZE=address,undefined or =thread builds the harness with
# those sanitizers (in build-soak-asan/, or in Debug in build-soak-tsan/); any report ends
# the run with a non-zero code. Its memory and frame figures then describe the
# instrumented program, not the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-20}
results=${2:-$root/tools/soak/results.md}
sanitize=${QUARLEN_SOAK_SANITIZE:-}
case $sanitize in
  "") suffix= build_type=RelWithDebInfo ;;
  address,undefined) suffix=-asan build_type=RelWithDebInfo ;;
  # Built as the test command's ThreadSanitizer pass builds it.
  thread) suffix=-tsan build_type=Debug ;;
  *) echo "soak.sh: QUARLEN_SOAK_SANITIZE must be empty, address,undefined or thread" >&2; exit 2 ;;
esac
build=${QUARLEN_SOAK_BUILD_DIR:-$root/build-soak$suffix}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$build_type -DQUARLEN_BUILD_TESTS=OFF \
  -DQUARLEN_BUILD_BENCH=OFF -DQUARLEN_BUILD_SOAK=ON -DQUARLEN_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j "${QUARLEN_JOBS:-$(nproc)}" --target soak_harness

env=()
case $sanitize in
  address,undefined)
    # As in tools/run_sanitizers.sh: Mesa's driver kept loaded so that its own
    # leaks are named and excused by tools/lsan.supp.
    driver=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)/dri/swrast_dri.so
    env=(ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:check_initialization_order=1:strict_init_order=1"
      LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
      UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    [[ -e $driver ]] && env+=(LD_PRELOAD="$driver")
    ;;
  thread)
    env=(TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tools/tsan.supp") ;;
esac

{
  echo "# Soak results"
  echo
  echo "Made by \`${sanitize:+QUARLEN_SOAK_SANITIZE=$sanitize }tools/soak.sh $minutes\` on $(nproc) cores ($(uname -sr)), $(date -u '+%Y-%m-%d %H:%M UTC');"
  echo "the demo on Xvfb + openbox with Mesa llvmpipe, at nice 10 on a machine shared with other work."
  echo
} >"$results"
run=(env "${env[@]}" nice -n 10 "$build/tools/soak/soak_harness" --minutes "$minutes" --out "$results")
if [[ ${QUARLEN_USE_DISPLAY:-} == 1 && -n ${DISPLAY:-} ]]; then
  echo "soak.sh: on the inherited display $DISPLAY (QUARLEN_USE_DISPLAY=1)" >&2
  exec "${run[@]}"
fi
exec "$root/tools/with_xvfb.sh" "${run[@]}"
