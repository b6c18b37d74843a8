#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox as window manager.
set -euo pipefail
display_num=${QUARLEN_XVFB_DISPLAY:-}
if [[ -z "$display_num" ]]; then
  for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display_num=$n; break; fi
  done
fi
# No key auto-repeat: a key left down by a killed test must not type on by itself.
Xvfb ":$display_num" -screen 0 "${QUARLEN_XVFB_SCREEN:-1280x1024x24}" -noreset -nolisten tcp -ardelay 2000000 -arinterval 2000000 >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { kill "$wm_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; wait 2>/dev/null || true; }
wm_pid=0
trap cleanup EXIT
export DISPLAY=":$display_num"
for _ in $(seq 1 100); do
  if xdpyinfo >/dev/null 2>&1; then break; fi
  sleep 0.1
done
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
"$@"
