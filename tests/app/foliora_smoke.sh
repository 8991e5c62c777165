#!/usr/bin/env bash
# Starts the real foliora binary: with --version and --help and with an unknown option, which
# need no display; once with no display, where it must say so and stop; and offscreen with a
# book, where it must come up and keep running until it is told to stop.
# Usage: foliora_smoke.sh FOLIORA BOOK
set -u
binary=$1
book=$2
fail() { echo "FAIL: $*"; exit 1; }
# A private runtime folder keeps the toolkit from warning on standard error about its lack.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "$@"; }

out=$(nodisplay --version) || fail "--version ended with status $?"
[[ "$out" =~ ^Foliora\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $out"
out=$(nodisplay --help) || fail "--help ended with status $?"
case "$out" in "Usage: foliora [BOOK]"*) ;; *) fail "--help printed: $out" ;; esac

err=$(QT_QPA_PLATFORM=offscreen "$binary" --no-such-option 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with status $status, not 2"
[ "$err" = "foliora: --no-such-option: unknown option (see foliora --help)" ] ||
  fail "unexpected message for an unknown option: $err"

err=$(nodisplay 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the exit status was $status, not 1"
[ "$err" = "foliora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)" ] ||
  fail "unexpected message without a display: $err"

QT_QPA_PLATFORM=offscreen "$binary" "$book" &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || fail "foliora did not stay up offscreen with a book"
kill "$pid"
wait "$pid" 2>/dev/null
echo "5 passed, 0 failed"
