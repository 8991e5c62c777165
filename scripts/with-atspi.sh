#!/usr/bin/env bash
# Runs a command with a screen reader's services: a private session bus and the
# accessibility bus with its registry, as a desktop starts them; then stops them.
# Usage: with-atspi.sh COMMAND [ARGS...]   (on a display: inside with-xvfb-openbox.sh)
# The command runs with DBUS_SESSION_BUS_ADDRESS set and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
# only once the registry answers on the accessibility bus; if a service never comes up
# (see wait-for.sh for how long it waits), the script says which and exits 1 without
# running the command. Otherwise it exits with the command's status.
set -uo pipefail
me=$(basename "$0")
source "$(dirname "$0")/wait-for.sh"

work=$(mktemp -d)
bus_pid=
launcher_pid=
stop() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The accessibility bus puts its socket in the runtime folder: a private one keeps two runs
# at once apart.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A session bus that starts no service of its own accord, so that the accessibility bus is
# the one started here and a launcher that fails is seen to fail.
cat >"$work/session.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/session.conf" --nofork \
  --address="unix:path=$work/session.sock" >"$work/session.log" 2>&1 &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session.sock"
session_bus_answers() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetId >/dev/null 2>&1
}
wait_for "$bus_pid" session_bus_answers
status=$?
if [ "$status" -ne 0 ]; then
  give_up "$me" "the session bus (dbus-daemon)" "$status" "$work/session.log"
  exit 1
fi

# The launcher starts the accessibility bus and its registry; it is on the PATH of a
# desktop session only now and then.
launcher=$(command -v at-spi-bus-launcher || echo /usr/libexec/at-spi-bus-launcher)
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
registry_answers() {
  local reply address
  reply=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null) || return 1
  address=$(sed -n 's/^ *string "\(.*\)"$/\1/p' <<<"$reply")
  [ -n "$address" ] || return 1
  # The registry starts when first asked for.
  dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.StartServiceByName string:org.a11y.atspi.Registry uint32:0 \
    >/dev/null 2>&1 || return 1
  dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry 2>/dev/null |
    grep -q 'boolean true'
}
wait_for "$launcher_pid" registry_answers
status=$?
if [ "$status" -ne 0 ]; then
  give_up "$me" "the accessibility bus (at-spi-bus-launcher)" "$status" "$work/launcher.log"
  exit 1
fi

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
