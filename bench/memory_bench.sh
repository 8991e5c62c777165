#!/usr/bin/env bash
# Peak resident memory of foliora-print (--pdf, --page 1 and --list) and of the main window
# on large books: 1,000,000 "#NP" lines (4 MB, one page each), 100 MB of empty lines, a
# generated 3,000,000-line book, and a generated book of 1 GiB; and of --pdf on one line of
# 100 MB of NUL bytes and one of letters (--page and --list print such a line whole, so they
# hold it). The target for every run:
# at most 64 MiB plus a quarter of the book's size. The window loads the 3,000,000-line book
# four times in a row and scrolls its list through. Prints one line per run and exits 1 when
# a target is missed.
# Usage: bench/memory_bench.sh [BUILD_DIR]   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -n 1000000 < <(yes '#NP') >"$work/breaks.txt"
head -c 100000000 /dev/zero | tr '\0' '\n' >"$work/empty.txt"
"$build/bench/make_book" 3000000 >"$work/lines.txt"
# The largest book a file may be: 1 GiB less a line.
"$build/bench/make_book" 23900000 | head -c $((1024 * 1024 * 1024 - 100)) >"$work/huge.txt"
head -c 100000000 /dev/zero >"$work/nul-line.txt"
head -c 100000000 /dev/zero | tr '\0' a >"$work/letter-line.txt"

status=0
peak() {  # prints the peak resident KiB of a command whose output is thrown away
  /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null 2>&1 || true
  cat "$work/mem" | tail -1
}
report() {  # name, KiB, limit in KiB
  local verdict=ok
  if [ "$2" -gt "$3" ]; then verdict=OVER; status=1; fi
  printf '%-52s %9d KiB  (limit %9d KiB)  %s\n' "$1" "$2" "$3" "$verdict"
}
limit() { echo $((64 * 1024 + $(stat -c %s "$1") / 4 / 1024)); }

for book in breaks empty lines huge; do
  printf '%s: %d bytes\n' "$book" "$(stat -c %s "$work/$book.txt")"
  for mode in "--page 1" "--list" "--pdf $work/out.pdf"; do
    # shellcheck disable=SC2086
    report "foliora-print $book ${mode%% *}" \
      "$(peak "$build/cli/foliora-print" "$work/$book.txt" $mode)" "$(limit "$work/$book.txt")"
  done
done
for book in nul-line letter-line; do
  printf '%s: %d bytes\n' "$book" "$(stat -c %s "$work/$book.txt")"
  report "foliora-print $book --pdf" \
    "$(peak "$build/cli/foliora-print" "$work/$book.txt" --pdf "$work/out.pdf")" \
    "$(limit "$work/$book.txt")"
done
if [ -x "$build/bench/window_peak" ]; then
  export QT_QPA_PLATFORM=offscreen
  report "main window, #NP book, list scrolled through" \
    "$(peak "$build/bench/window_peak" "$work/breaks.txt")" "$(limit "$work/breaks.txt")"
  report "main window, 3,000,000 lines loaded four times" \
    "$(peak "$build/bench/window_peak" "$work/lines.txt" 4)" "$(limit "$work/lines.txt")"
fi
exit $status
