#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# in three passes: first the thread-driven timer and spin tests, the window
# tests and the process tests under ThreadSanitizer, then the whole suite under
# AddressSanitizer + UndefinedBehaviorSanitizer (tools/run_sanitizers.sh,
# with the 100 close-during-a-spin cycles), then every test of the ordinary
# build, whose summary comes last, after the UI tests on a Wayland compositor
# (weston, tools/with_weston.sh). The X11 UI tests of every pass run on their own
# Xvfb with a small window manager (openbox), never on an inherited DISPLAY:
# that may be another run's server, which ends under this one when that run
# does (QUARLEN_USE_DISPLAY=1 runs them on $DISPLAY instead, on purpose).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_BUILD_DIR:-$root/build-tests}
tsan_build=${build}-tsan
jobs=${QUARLEN_JOBS:-$(nproc)}
"$root/tools/install_packages.sh"

with_display() {
  if [[ ${QUARLEN_USE_DISPLAY:-} == 1 && -n ${DISPLAY:-} ]]; then
    echo "run_tests.sh: UI tests on the inherited display $DISPLAY (QUARLEN_USE_DISPLAY=1)" >&2
    "$@"
  else
    "$root/tools/with_xvfb.sh" "$@"
  fi
}

# Threads are checked with the sanitizer, not hope: the timer, spin and window
# tests, a whole spin in the running window (ticks served while frames are in
# flight), real input, the in-process closes during a spin, and the process
# tests with the demo itself built with it (no display, OpenGL 1.0, a lost
# display). Programs
# are started with posix_spawn, never fork(), after which ThreadSanitizer
# would lose track of the test's mutexes. Qt, GLib, libxcb and Mesa are not
# built with it; tools/tsan.supp excuses reports from inside them.
# The started demo is closed during a spin 6 times here (100 times under
# ASan+UBSan below, where a run costs less).
tsan_tests=(async_timer_test reel_spin_test window_test fault_test process_test handlers_test screen_input_test)
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARLEN_SANITIZE=thread \
  -DQUARLEN_BUILD_BENCH=OFF -DQUARLEN_BUILD_SOAK=OFF >/dev/null
cmake --build "$tsan_build" -j "$jobs" --target "${tsan_tests[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tools/tsan.supp" QUARLEN_CLOSE_CYCLES=6 \
  with_display ctest --test-dir "$tsan_build" --output-on-failure -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$"

# Memory errors, undefined behaviour and leaks, over the whole suite.
QUARLEN_BUILD_DIR=$build QUARLEN_JOBS=$jobs "$root/tools/run_sanitizers.sh"

# The ordinary build takes the benchmarks and the soak harness along (they are
# built only when asked), so that a change that breaks them fails here.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARLEN_BUILD_BENCH=ON -DQUARLEN_BUILD_SOAK=ON >/dev/null
cmake --build "$build" -j "$jobs"

# The window on a Wayland session too: the UI tests that need no X11 tool
# (xdotool, import) and no keyboard focus (weston's headless backend has no
# keyboard, so no window is ever active), on a weston of their own
# (tools/with_weston.sh), through Qt's Wayland platform. handlers_test's whole
# spin is left to the X11 pass: it tests the spin, not the session.
wayland_tests=(session_test handlers_test accessibility_test locale_test view_settings_test)
wayland_status=0
GTEST_FILTER='-*AWholeSpin*' "$root/tools/with_weston.sh" ctest --test-dir "$build" --output-on-failure \
  -R "^($(IFS='|'; echo "${wayland_tests[*]}"))\$" || wayland_status=$?
if ((wayland_status != 0)); then echo "run_tests.sh: the Wayland pass failed (above)" >&2; fi

with_display ctest --test-dir "$build" --output-on-failure "$@"
exit "$wayland_status"
