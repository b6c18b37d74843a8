#!/usr/bin/env bash
# Makes app/desktop/screenshot.png (or the file given): the program's window,
# built in Release, opened maximised on a 1280 x 1024 Xvfb screen with openbox
# as window manager, taken once its first frames are drawn. The reels' start
# angles are random for a user; the window is started here through
# quarlendemo_screenshot (tools/screenshot/), the same program with their seed
# fixed, so every run shows the same reels. The tumbling text's angle and the
# frame-rate figure are those of the moment it is taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${1:-}" != --inside ]]; then
  out=$(realpath -m "${1:-$root/app/desktop/screenshot.png}")
  build=${QUARLEN_BUILD_DIR:-$root/build}
  "$root/tools/install_packages.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_TESTS=OFF -DQUARLEN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target quarlendemo_screenshot
  QUARLEN_XVFB_SCREEN=1280x1024x24 exec "$root/tools/with_xvfb.sh" "$0" --inside "$build/quarlendemo_screenshot" "$out"
fi

# On the private display from here on.
program=$2 out=$3
tmp=$(mktemp -d)
"$program" >"$tmp/program.log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

# The window is mapped...
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^quarlendemo - VeltranoLabs$' | head -n1) ||
  { echo "the window did not appear" >&2; cat "$tmp/program.log" >&2; exit 1; }
xdotool mousemove 640 4   # over the title bar: no button drawn as hovered
# ...maximised...
for _ in $(seq 1 100); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ((WIDTH >= 1200 && HEIGHT >= 900)) && break
  sleep 0.1
done
# ...and the frame-rate readout (Label2, at 928, 96 in the window) has
# replaced its design caption, which happens after the first frame: wait for
# its pixels to change, then a little longer for the figure to settle.
label() { import -window root -crop "120x16+$((X + 928))+$((Y + 96))" -depth 8 rgb:- | md5sum; }
first=$(label)
for _ in $(seq 1 100); do
  [[ $(label) != "$first" ]] && break
  sleep 0.1
done
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; cat "$tmp/program.log" >&2; exit 1; }
import -window root -strip -define png:exclude-chunks=date,time -quality 95 "png24:$tmp/shot.png"
mv "$tmp/shot.png" "$out"
echo "$out: $(identify -format '%wx%h' "$out"), $(du -k "$out" | cut -f1) KiB"
