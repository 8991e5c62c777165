#!/usr/bin/env bash
# Starts the real foliora binary: once with no display, where it must say so and stop,
# and once offscreen, where it must come up and keep running until it is told to stop.
set -u
binary=$1
fail() { echo "FAIL: $*"; exit 1; }

err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the exit status was $status, not 1"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "expected one line, got: $err"
case "$err" in *"no display"*Xvfb*) ;; *) fail "unexpected message: $err" ;; esac

QT_QPA_PLATFORM=offscreen "$binary" &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || fail "foliora did not stay up offscreen"
kill "$pid"
wait "$pid" 2>/dev/null
echo "1 passed, 0 failed"
