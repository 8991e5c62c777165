#!/usr/bin/env bash
# Peak resident memory of foliora-print (--page 1 and --list) and of the main window on two
# large books: 1,000,000 "#NP" lines (4 MB, one page each) and a generated 3,000,000-line
# book. Targets: under 64 MiB for the "#NP" book; under 1.5 times the file's size for the
# 3,000,000-line one. Prints one line per run and exits 1 when a target is missed.
# Usage: bench/memory_bench.sh [BUILD_DIR]   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -n 1000000 < <(yes '#NP') >"$work/breaks.txt"
"$build/bench/make_book" 3000000 >"$work/lines.txt"

status=0
peak() {  # prints the peak resident KiB of a command whose output is thrown away
  /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null
  cat "$work/mem"
}
report() {  # name, KiB, limit in KiB
  local verdict=ok
  if [ "$2" -ge "$3" ]; then verdict=OVER; status=1; fi
  printf '%-44s %8d KiB  (limit %8d KiB)  %s\n' "$1" "$2" "$3" "$verdict"
}

breaks_limit=$((64 * 1024))
lines_bytes=$(stat -c %s "$work/lines.txt")
lines_limit=$((lines_bytes * 3 / 2 / 1024))
printf '"#NP" book: %d bytes; 3,000,000-line book: %d bytes\n' \
  "$(stat -c %s "$work/breaks.txt")" "$lines_bytes"
for mode in "--page 1" "--list"; do
  # shellcheck disable=SC2086
  report "foliora-print #NP book $mode" "$(peak "$build/cli/foliora-print" "$work/breaks.txt" $mode)" "$breaks_limit"
  # shellcheck disable=SC2086
  report "foliora-print 3M-line book $mode" "$(peak "$build/cli/foliora-print" "$work/lines.txt" $mode)" "$lines_limit"
done
if [ -x "$build/bench/window_peak" ]; then
  export QT_QPA_PLATFORM=offscreen
  printf '%-44s %8d KiB\n' "main window, #NP book, list scrolled through" \
    "$(peak "$build/bench/window_peak" "$work/breaks.txt")"
fi
exit $status
