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
# A short check: tools/soak.sh 2 /tmp/soak.md. Without a display it runs on
# its own Xvfb with openbox. It runs at lowered priority (nice 10), so other
# load on the machine shows in the frame-rate figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_SOAK_BUILD_DIR:-$root/build-soak}
minutes=${1:-20}
results=${2:-$root/tools/soak/results.md}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLEN_BUILD_TESTS=OFF \
  -DQUARLEN_BUILD_BENCH=OFF -DQUARLEN_BUILD_SOAK=ON >/dev/null
cmake --build "$build" -j "${QUARLEN_JOBS:-$(nproc)}" --target soak_harness

{
  echo "# Soak results"
  echo
  echo "Made by \`tools/soak.sh $minutes\` on $(nproc) cores ($(uname -sr)), $(date -u '+%Y-%m-%d %H:%M UTC');"
  echo "the demo on Xvfb + openbox with Mesa llvmpipe, at nice 10 on a machine shared with other work."
  echo
} >"$results"
run=(nice -n 10 "$build/tools/soak/soak_harness" --minutes "$minutes" --out "$results")
if [[ -z "${DISPLAY:-}" ]]; then
  exec "$root/tools/with_xvfb.sh" "${run[@]}"
fi
exec "${run[@]}"
