#!/usr/bin/env bash
# Installs what is missing, builds the demo in Release and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_BUILD_DIR:-$root/build}
"$root/tools/install_packages.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_TESTS=OFF -DQUARLEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target quarlendemo
exec "$build/quarlendemo"
