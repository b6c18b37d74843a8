#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# first the thread-driven timer and spin tests under ThreadSanitizer, then
# every test of the ordinary build. Without a display, the suite runs under
# its own Xvfb with a small window manager (openbox).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_BUILD_DIR:-$root/build-tests}
tsan_build=${build}-tsan
jobs=${QUARLEN_JOBS:-$(nproc)}
"$root/tools/install_packages.sh"

# Threads are checked with the sanitizer, not hope.
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARLEN_SANITIZE=thread \
  -DQUARLEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan_build" -j "$jobs" --target async_timer_test reel_spin_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$tsan_build" --output-on-failure -R '^(async_timer_test|reel_spin_test)$'

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

if [[ -z "${DISPLAY:-}" ]]; then
  exec "$root/tools/with_xvfb.sh" ctest --test-dir "$build" --output-on-failure "$@"
fi
exec ctest --test-dir "$build" --output-on-failure "$@"
