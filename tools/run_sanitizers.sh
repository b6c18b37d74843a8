#!/usr/bin/env bash
# Builds the demo and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test (the UI tests on their own
# Xvfb with openbox; QUARLEN_USE_DISPLAY=1 uses the inherited $DISPLAY). LeakSanitizer checks each test
# process, and each demo the process tests start, when it exits; our own code
# must be leak-free, and only the libraries listed in tools/lsan.supp (Mesa,
# fontconfig, D-Bus) are excused. Any report fails the test it comes from.
#
#   tools/run_sanitizers.sh [ctest arguments]
#
# Environment: QUARLEN_ASAN_BUILD_DIR (default build-tests-asan next to the
# sources), QUARLEN_JOBS (parallel compile jobs), QUARLEN_CLOSE_CYCLES (how
# often fault_test starts the demo and closes it during a spin; default 100).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_ASAN_BUILD_DIR:-${QUARLEN_BUILD_DIR:-$root/build-tests}-asan}
jobs=${QUARLEN_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARLEN_SANITIZE=address,undefined \
  -DQUARLEN_BUILD_BENCH=OFF -DQUARLEN_BUILD_SOAK=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# Mesa loads its driver when a context is made and unloads it with the last
# one; LeakSanitizer then cannot name the driver's own leaks (they show as
# "<unknown module>" and cannot be suppressed). Kept loaded from the start,
# they are named and suppressed. The preload is set only for the tests, not
# for the X server and window manager.
driver=
for d in /usr/lib/"$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)"/dri/swrast_dri.so \
  /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
  if [[ -e $d ]]; then driver=$d; break; fi
done

export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QUARLEN_CLOSE_CYCLES=${QUARLEN_CLOSE_CYCLES:-100}
run=(env ${driver:+LD_PRELOAD=$driver} ctest --test-dir "$build" --output-on-failure "$@")
if [[ ${QUARLEN_USE_DISPLAY:-} == 1 && -n ${DISPLAY:-} ]]; then
  echo "run_sanitizers.sh: tests on the inherited display $DISPLAY (QUARLEN_USE_DISPLAY=1)" >&2
  exec "${run[@]}"
fi
exec "$root/tools/with_xvfb.sh" "${run[@]}"
