#!/usr/bin/env bash
# Runs a test program on a real X server of its own: Xvfb at 1366 x 768 with the openbox window
# manager, the program on Qt's xcb platform. Without Xvfb, openbox or xdotool (installed by
# scripts/bootstrap.sh) it says so and exits 77, which CTest counts as skipped.
#   xserver_test.sh PROGRAM [ARGS...]
set -uo pipefail
for cmd in Xvfb openbox xdotool xprop; do
  if ! command -v "$cmd" >/dev/null; then
    echo "sem $cmd: os testes no servidor X foram pulados (scripts/bootstrap.sh instala o que falta)" >&2
    exit 77
  fi
done
work=$(mktemp -d)
xvfb_pid=""; wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Starts Xvfb on the first free display (the server writes its number once it listens) and
# openbox on it; false when either does not come up. Servers of other test programs start at
# the same moments, so a display that goes away under the window manager is tried again.
start_x() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$work/display" ]; then
    echo "o Xvfb não iniciou:" >"$work/falha"; cat "$work/xvfb.log" >>"$work/falha"; return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # the window manager is ready once it announces itself on the root window
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "o openbox não iniciou:" >"$work/falha"; cat "$work/openbox.log" >>"$work/falha"; return 1
}
started=""
for _ in 1 2 3 4 5; do
  if start_x; then started=yes; break; fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  wm_pid=""; xvfb_pid=""
done
if [ -z "$started" ]; then
  cat "$work/falha" >&2; exit 1
fi
QT_QPA_PLATFORM=xcb "$@"
