#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Without a display, the suite runs under its own Xvfb with a small window manager.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_BUILD_DIR:-$root/build-tests}
"$root/tools/install_packages.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

run_ctest() { ctest --test-dir "$build" --output-on-failure "$@"; }

if [[ -z "${DISPLAY:-}" ]]; then
  exec "$root/tools/with_xvfb.sh" bash -c "$(declare -f run_ctest); build='$build'; run_ctest $*"
fi
run_ctest "$@"
