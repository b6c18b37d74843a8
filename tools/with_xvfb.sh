#!/usr/bin/env bash
# Runs a command on its own Xvfb display with openbox as window manager, and
# ends with the command's exit code.
#
# The server chooses a free display number itself (-displayfd) and reports it
# once it accepts connections, so two runs at once on one machine never share
# a server, even when one of them cannot see the other's lock files (its own
# /tmp) but the other's socket is taken. The server must answer before the
# command starts, and only the server and window manager started here are
# stopped afterwards.
#
#   tools/with_xvfb.sh COMMAND [ARGS...]
#
# Environment: QUARLEN_XVFB_SCREEN (default 1280x1024x24); QUARLEN_XVFB_DISPLAY
# asks for one display number instead (the run fails if that one is taken).
# The command finds the server's process id in QUARLEN_XVFB_PID (to end its
# own display on purpose).
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quarlen-xvfb.XXXXXX")
xvfb_pid=0
wm_pid=0
cleanup() {
  if ((wm_pid > 0)); then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if ((xvfb_pid > 0)); then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "with_xvfb.sh: $*" >&2
  if [[ -s $work/xvfb.log ]]; then sed 's/^/  Xvfb: /' "$work/xvfb.log" >&2; fi
  exit 1
}

requested=()
if [[ -n ${QUARLEN_XVFB_DISPLAY:-} ]]; then requested=(":$QUARLEN_XVFB_DISPLAY"); fi
# No key auto-repeat: a key left down by a killed test must not type on by itself.
Xvfb "${requested[@]}" -displayfd 3 -screen 0 "${QUARLEN_XVFB_SCREEN:-1280x1024x24}" -noreset -nolisten tcp \
  -ardelay 2000000 -arinterval 2000000 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

# The server writes its display number, then a newline, once it is ready.
display_num=
for _ in $(seq 1 300); do
  if [[ $(wc -l <"$work/display") -ge 1 ]]; then
    display_num=$(tr -dc '0-9' <"$work/display")
    break
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended before it was ready"
  sleep 0.1
done
[[ -n $display_num ]] || fail "Xvfb reported no display number within 30 s"
export DISPLAY=":$display_num" QUARLEN_XVFB_PID=$xvfb_pid
xdpyinfo >/dev/null 2>&1 || fail "the new server on $DISPLAY does not answer"
kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended before it was used"

openbox >/dev/null 2>&1 &
wm_pid=$!
# openbox is managing once it has set its check window on the root window.
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended on $DISPLAY"
  sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
