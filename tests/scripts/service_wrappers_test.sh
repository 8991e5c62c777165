#!/usr/bin/env bash
# Runs the display, screen-reader and print-scheduler wrappers with stand-ins for the services they start:
# a service that dies or never gets ready must fail the wrapper with a message naming it,
# and the command must not run; a slow service must still get its command run.
# Usage: service_wrappers_test.sh SOURCE_ROOT
set -u
root=$1
xvfb_wrapper=$root/scripts/with-xvfb-openbox.sh
cups_wrapper=$root/tests/printing/with-private-cups.sh
atspi_wrapper=$root/scripts/with-atspi.sh
real_openbox=$(command -v openbox)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# stand_in NAME BODY: a program NAME on the stand-ins' PATH that runs the shell BODY.
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# check ROW WAIT WRAPPER EXPECTED_STATUS EXPECTED_MESSAGE MARKER_EXPECTED
# Runs WRAPPER on a command that leaves a marker file and exits 7.
check() {
  local row=$1 wait=$2 wrapper=$3 want_status=$4 want_message=$5 want_marker=$6
  rm -f "$work/marker"
  FOLIORA_SERVICE_WAIT=$wait PATH="$work/bin:$PATH" \
    "$wrapper" sh -c "touch '$work/marker'; exit 7" 2>"$work/err"
  local status=$? problems=
  [ "$status" -eq "$want_status" ] || problems+=" exit status $status, not $want_status;"
  if [ -n "$want_message" ] && ! grep -qF -- "$want_message" "$work/err"; then
    problems+=" no \"$want_message\" on standard error;"
  fi
  if [ "$want_marker" = yes ] && [ ! -e "$work/marker" ]; then problems+=" the command did not run;"; fi
  if [ "$want_marker" = no ] && [ -e "$work/marker" ]; then problems+=" the command ran;"; fi
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $row:$problems"
    sed 's/^/  stderr: /' "$work/err"
  fi
  rm -rf "$work/bin"
  mkdir -p "$work/bin"
}
mkdir -p "$work/bin"

stand_in openbox 'exit 0'
check "openbox that exits at once" 60 "$xvfb_wrapper" 1 "openbox exited before it was ready" no

stand_in openbox 'exec sleep 600'
# The display itself may take a few seconds on a loaded machine: the short wait is not
# shorter than that.
check "openbox that never takes charge" 10 "$xvfb_wrapper" 1 "openbox was not ready after 10 s" no

stand_in Xvfb 'echo "cannot open display" >&2; exit 1'
check "Xvfb that exits at once" 60 "$xvfb_wrapper" 1 "Xvfb exited before it was ready" no

stand_in openbox "sleep 3; exec '$real_openbox' \"\$@\""
check "openbox that starts slowly" 60 "$xvfb_wrapper" 7 "" yes

stand_in dbus-daemon 'exit 1'
check "session bus that exits at once" 60 "$atspi_wrapper" 1 \
  "the session bus (dbus-daemon) exited before it was ready" no

stand_in at-spi-bus-launcher 'exec sleep 600'
check "accessibility bus that never comes" 10 "$atspi_wrapper" 1 \
  "the accessibility bus (at-spi-bus-launcher) was not ready after 10 s" no

stand_in at-spi-bus-launcher 'exit 1'
check "accessibility bus launcher that exits at once" 60 "$atspi_wrapper" 1 \
  "the accessibility bus (at-spi-bus-launcher) exited before it was ready" no

check "the real screen-reader services" 60 "$atspi_wrapper" 7 "" yes

stand_in cupsd 'exit 1'
check "cupsd that exits at once" 60 "$cups_wrapper" 1 "cupsd exited before it was ready" no

stand_in cupsd 'exec sleep 600'
check "cupsd that never answers" 10 "$cups_wrapper" 1 "cupsd was not ready after 10 s" no

stand_in lpadmin 'exit 1'
check "scheduler that never accepts its queues" 10 "$cups_wrapper" 1 \
  "cupsd (setting up its queues) was not ready after 10 s" no

check "the real scheduler" 60 "$cups_wrapper" 7 "" yes

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
