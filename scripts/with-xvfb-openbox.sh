#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the openbox window manager, then stops both.
# Usage: [FOLIORA_SCREEN=WIDTHxHEIGHT] [FOLIORA_DPI=DPI] with-xvfb-openbox.sh COMMAND [ARGS...]
# The screen is 1600x1000 unless FOLIORA_SCREEN says otherwise; FOLIORA_DPI, when set, is the
# desktop's Xft.dpi (set with xrdb), which is where the toolkit takes its scale from on X11.
# The command runs only once the display answers and openbox has taken charge of it; if
# either never comes up (see wait-for.sh for how long it waits), the script says which and
# exits 1 without running the command. Otherwise it exits with the command's status.
set -uo pipefail
me=$(basename "$0")
source "$(dirname "$0")/wait-for.sh"

work=$(mktemp -d)
xvfb_pid=
openbox_pid=
stop() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it once it accepts clients.
screen=${FOLIORA_SCREEN:-1600x1000}
Xvfb -displayfd 3 -screen 0 "${screen}x24" -dpi "${FOLIORA_DPI:-96}" -nolisten tcp \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { [ -n "$(cat "$work/display")" ]; }
wait_for "$xvfb_pid" display_written
status=$?
if [ "$status" -ne 0 ]; then
  give_up "$me" Xvfb "$status" "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
if ! xprop -root >/dev/null 2>&1; then
  echo "$me: Xvfb wrote display $DISPLAY but it does not answer; the command was not run." >&2
  exit 1
fi

# openbox names a window of its own on the root window once it runs. A window manager that
# died leaves its name behind, pointing at a window that is gone: that one is not running.
window_manager_running() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*' | head -n 1)
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}
# Under a heavy parallel load openbox now and then gives up on a display that has just come
# up; a fresh start then succeeds, so an early exit is retried twice before it counts.
for attempt in 1 2 3; do
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  openbox_pid=$!
  wait_for "$openbox_pid" window_manager_running
  status=$?
  [ "$status" -eq 1 ] && [ "$attempt" -lt 3 ] || break
  echo "$me: openbox exited before it was ready; starting it again. It said:" >&2
  tail -n 5 "$work/openbox.log" >&2
  wait "$openbox_pid" 2>/dev/null
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
  sleep 1
done
if [ "$status" -ne 0 ]; then
  give_up "$me" openbox "$status" "$work/openbox.log"
  exit 1
fi
for service in Xvfb:"$xvfb_pid" openbox:"$openbox_pid"; do
  if ! kill -0 "${service#*:}" 2>/dev/null; then
    echo "$me: ${service%%:*} is no longer running; the command was not run." >&2
    exit 1
  fi
done

# Set once openbox runs, whose start-up loads the desktop's resources afresh.
if [ -n "${FOLIORA_DPI:-}" ] && ! echo "Xft.dpi: $FOLIORA_DPI" | xrdb -merge; then
  echo "$me: xrdb could not set Xft.dpi to $FOLIORA_DPI; the command was not run." >&2
  exit 1
fi

"$@"
