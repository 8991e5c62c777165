#!/usr/bin/env bash
# Times foliora-print --pdf beside the floor: a small program that reads the same book and
# writes it as one zlib level-1 stream (bench/compress_floor), both timed as whole processes,
# start-up included. They alternate, round by round; the figures are medians of the wall
# time and of the peak resident memory, the ratio is that of the median times, and the
# spread is the lowest and highest ratio of one round's two times.
# Usage: bench/pdf_vs_floor.sh [ROUNDS [BOOK...]]   (after scripts/configure-and-build.sh)
#        a BOOK is a line count, optionally with ":mixed" for accented Latin, Greek and CJK or
#        ":cjk" for mostly Chinese, Japanese and Korean; defaults: 5 rounds, books of 300000,
#        3000000, 300000:mixed and 300000:cjk lines
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
shift || true
books=("${@}")
[ ${#books[@]} -gt 0 ] || books=(300000 3000000 300000:mixed 300000:cjk)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # label, command...: appends "seconds KiB" to $work/label
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f %M -o "$work/mem" "${@:2}" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(cat "$work/mem")" >>"$work/$1"
}
median() { sort -n -k"$2" "$1" | awk -v col="$2" '{v[NR] = $col} END {print v[int((NR + 1) / 2)]}'; }

echo "| book | --pdf | floor | ratio | spread | --pdf peak (KiB) | PDF size | floor size |"
echo "|---|---|---|---|---|---|---|---|"
for book in "${books[@]}"; do
  lines=${book%%:*}
  kind=plain
  [ "$book" = "$lines" ] || kind=${book#*:}
  build/bench/make_book "$lines" "$kind" >"$work/book.txt"
  rm -f "$work/pdf" "$work/floor"
  for _ in $(seq "$rounds"); do
    run pdf build/cli/foliora-print "$work/book.txt" --pdf "$work/out.pdf"
    run floor build/bench/compress_floor "$work/book.txt" "$work/out.z"
  done
  pt=$(median "$work/pdf" 1); ft=$(median "$work/floor" 1)
  spread=$(paste -d' ' "$work/pdf" "$work/floor" | awk '{r = $1 / $3} NR == 1 || r < lo {lo = r}
    NR == 1 || r > hi {hi = r} END {printf "%.2f–%.2f×", lo, hi}')
  printf '| %s | %.3f s | %.3f s | %.2f× | %s | %s | %s | %s |\n' "$book" "$pt" "$ft" \
    "$(echo "scale=4; $pt / $ft" | bc)" "$spread" "$(median "$work/pdf" 2)" \
    "$(stat -c %s "$work/out.pdf")" "$(stat -c %s "$work/out.z")"
done
