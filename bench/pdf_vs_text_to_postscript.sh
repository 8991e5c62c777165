#!/usr/bin/env bash
# Times foliora-print --pdf of a one-page book beside Debian's enscript writing the same book
# as PostScript to a file, the quickest way it is run (-q, the output to a file), both timed as
# whole processes, start-up included. They alternate, round by round; the figures are the
# medians with the fastest and slowest round, and the ratio is that of the medians.
# Usage: bench/pdf_vs_text_to_postscript.sh [ROUNDS]   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-21}
command -v enscript >/dev/null || { echo "enscript is missing: run scripts/install-deps.sh" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # label, command...: appends the wall time in microseconds to $work/label
  # The shell's own clock: a `date` process to read it would add its start-up to both times,
  # which on runs of a few milliseconds draws the ratio towards 1.
  local start end
  start=${EPOCHREALTIME/[.,]/}
  "${@:2}" >/dev/null 2>&1
  end=${EPOCHREALTIME/[.,]/}
  echo "$((end - start))" >>"$work/$1"
}
summary() {  # file: "median (fastest–slowest)" in ms
  sort -n "$1" | awk '{v[NR] = $1} END {
    printf "%.1f ms (%.1f–%.1f)", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000 }'
}
median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

build/bench/make_book 30 plain >"$work/book.txt"
# foliora-print keeps fontconfig's choice of font in the user's cache folder: the rounds use
# one of their own, filled by a run before them, as every run after a machine's first is.
# The third row is a first run, which asks fontconfig, in a new cache folder each round.
export XDG_CACHE_HOME="$work/cache"
build/cli/foliora-print "$work/book.txt" --pdf "$work/out.pdf"
for round in $(seq "$rounds"); do
  run pdf build/cli/foliora-print "$work/book.txt" --pdf "$work/out.pdf"
  run ps enscript -q -p "$work/out.ps" "$work/book.txt"
  XDG_CACHE_HOME="$work/first-$round" run first build/cli/foliora-print "$work/book.txt" \
    --pdf "$work/out.pdf"
done
lines=$(wc -l <"$work/book.txt")
row() {  # label, times of foliora-print
  printf '| %s | %s | %s | %.2f× |\n' "$1" "$(summary "$2")" "$(summary "$work/ps")" \
    "$(echo "scale=4; $(median "$2") / $(median "$work/ps")" | bc)"
}
echo "| one-page book | foliora-print --pdf | enscript -q -p FILE | ratio |"
echo "|---|---|---|---|"
row "$lines lines" "$work/pdf"
row "$lines lines, first run (fontconfig asked)" "$work/first"
