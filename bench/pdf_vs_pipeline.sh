#!/usr/bin/env bash
# Times foliora-print --pdf on a generated 30,000-line book beside the text-to-booklet
# pipeline a user would otherwise run (enscript with 34-line pages and a header, then
# psbook, psnup -2 and ps2pdf), alternating the two, and reports median wall time and
# peak memory. The pipeline's peak is the sum of its four stages, which run at once.
# Usage: bench/pdf_vs_pipeline.sh [ROUNDS]   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build/bench/make_book 30000 >"$work/book.txt"
measure() {  # prints "seconds kilobytes" of one command, its memory summed over its stages
  local start end
  rm -f "$work"/mem.*
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(cat "$work"/mem.* | awk '{s += $1} END {print s}')"
}
foliora() {
  /usr/bin/time -f %M -o "$work/mem.1" build/cli/foliora-print "$work/book.txt" \
    --pdf "$work/foliora.pdf" 2>/dev/null
}
pipeline() {
  /usr/bin/time -f %M -o "$work/mem.1" enscript -q -L 34 -b 'Page $%' -p - "$work/book.txt" |
    /usr/bin/time -f %M -o "$work/mem.2" psbook -q |
    /usr/bin/time -f %M -o "$work/mem.3" psnup -q -2 |
    /usr/bin/time -f %M -o "$work/mem.4" ps2pdf - "$work/pipeline.pdf"
}

: >"$work/foliora.runs"
: >"$work/pipeline.runs"
for _ in $(seq "$rounds"); do
  measure foliora >>"$work/foliora.runs"
  measure pipeline >>"$work/pipeline.runs"
done
median() { sort -n -k"$2" "$1" | awk -v col="$2" '{v[NR] = $col} END {print v[int((NR + 1) / 2)]}'; }
ft=$(median "$work/foliora.runs" 1); fm=$(median "$work/foliora.runs" 2)
pt=$(median "$work/pipeline.runs" 1); pm=$(median "$work/pipeline.runs" 2)
printf 'sheet sides: foliora %s, pipeline %s\n' \
  "$(pdfinfo "$work/foliora.pdf" | awk '/^Pages/ {print $2}')" \
  "$(pdfinfo "$work/pipeline.pdf" | awk '/^Pages/ {print $2}')"
printf 'foliora-print --pdf  %6.2f s  %6d KiB\n' "$ft" "$fm"
printf 'enscript pipeline    %6.2f s  %6d KiB\n' "$pt" "$pm"
printf 'time ratio %.2f, memory ratio %.2f (medians of %d rounds)\n' \
  "$(echo "$ft / $pt" | bc -l)" "$(echo "$fm / $pm" | bc -l)" "$rounds"
