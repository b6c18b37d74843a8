#!/usr/bin/env bash
# Runs a command on a Wayland compositor of its own, and ends with the
# command's exit code: weston with its headless backend and software
# rendering (pixman), its desktop shell, no XWayland, on a runtime folder
# that belongs to this run alone, so its socket name is always free and no
# other run's compositor (or a desktop's) is ever used.
#
#   tools/with_weston.sh COMMAND [ARGS...]
#
# The command gets XDG_RUNTIME_DIR, WAYLAND_DISPLAY and QT_QPA_PLATFORM=wayland,
# and no DISPLAY, so nothing it starts can fall back to X11. weston runs with
# --debug, which lets weston-screenshooter take the compositor's picture and
# weston-debug read its scene graph. QUARLEN_WESTON_PID holds the compositor's
# process id (to end it on purpose). QUARLEN_WESTON_SIZE sets the output size
# (default 1280x1024).
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/quarlen-weston.XXXXXX")
chmod 700 "$runtime"
weston_pid=0
cleanup() {
  if ((weston_pid > 0)); then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "with_weston.sh: $*" >&2
  if [[ -s $runtime/weston.log ]]; then sed 's/^/  weston: /' "$runtime/weston.log" >&2; fi
  exit 1
}

size=${QUARLEN_WESTON_SIZE:-1280x1024}
socket=wayland-quarlen
# --no-config: a weston.ini of the user's would change the shell and the output.
# --idle-time=0: the screen is never blanked or locked while the tests run.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --no-config --debug --idle-time=0 \
  --socket="$socket" --width="${size%x*}" --height="${size#*x}" >"$runtime/weston.log" 2>&1 &
weston_pid=$!

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QUARLEN_WESTON_PID=$weston_pid
unset DISPLAY
# Ready once a client is answered and the desktop shell has put up its panel
# (a window mapped before the shell runs is placed differently).
ready=0
for _ in $(seq 1 300); do
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended before it was ready"
  if [[ -S $runtime/$socket ]] && weston-debug -l >/dev/null 2>&1 &&
    timeout 5 weston-debug -o "$runtime/scene" scene-graph >/dev/null 2>&1 && grep -q 'panel for output' "$runtime/scene"; then
    ready=1
    break
  fi
  sleep 0.1
done
((ready)) || fail "weston did not answer on $runtime/$socket within 30 s"

status=0
"$@" || status=$?
exit "$status"
