#!/usr/bin/env bash
# Times foliora-print --pdf on generated books beside the text-to-booklet pipeline a user
# would otherwise run, each stage reading a file: awk drops "#" comment lines and turns "#NP"
# page breaks into form feeds, enscript makes A4 pages of 34 lines with a page header,
# psbook puts them in booklet order, psnup puts two on each A4 side, and ps2pdf reads the
# result from a file (from a pipe Ghostscript reads one byte per call, several times slower).
# The two alternate, round by round; the figures are medians of the wall time and of the
# peak memory, for the pipeline that of its largest process, as its stages run one by one.
# Usage: bench/pdf_vs_pipeline.sh [ROUNDS [LINES...]]   (after scripts/configure-and-build.sh)
#        defaults: 5 rounds, books of 30000 and 300000 lines
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
shift || true
sizes=("${@:-30000 300000}")
# shellcheck disable=SC2206
sizes=(${sizes[*]})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
peak() { /usr/bin/time -f %M -o "$work/mem.$1" "${@:2}"; }

foliora() {
  rm -f "$work"/mem.*
  local start end
  start=$(now)
  peak 1 build/cli/foliora-print "$work/book.txt" --pdf "$work/foliora.pdf" 2>/dev/null
  end=$(now)
  echo "$(echo "$end - $start" | bc) $(sort -n "$work"/mem.* | tail -1)"
}

pipeline() {
  rm -f "$work"/mem.*
  local start end
  start=$(now)
  peak 1 awk 'NR > 1 && /^#/ { if (toupper($0) ~ /NP\r?$/) printf "\f"; next }
              { sub(/\r$/, ""); print }' "$work/book.txt" >"$work/book.filtered"
  peak 2 enscript -q -M A4 -L 34 -b 'Page $%' -p "$work/pages.ps" "$work/book.filtered"
  peak 3 psbook -q "$work/pages.ps" "$work/booklet.ps"
  peak 4 psnup -q -2 -pa4 "$work/booklet.ps" "$work/sides.ps"
  peak 5 ps2pdf -sPAPERSIZE=a4 "$work/sides.ps" "$work/pipeline.pdf"
  end=$(now)
  echo "$(echo "$end - $start" | bc) $(sort -n "$work"/mem.* | tail -1)"
}

median() { sort -n -k"$2" "$1" | awk -v col="$2" '{v[NR] = $col} END {print v[int((NR + 1) / 2)]}'; }

echo "| book | foliora-print --pdf | pipeline | time ratio | peak memory (KiB) | memory ratio |"
echo "|---|---|---|---|---|---|"
for lines in "${sizes[@]}"; do
  build/bench/make_book "$lines" >"$work/book.txt"
  : >"$work/foliora.runs"
  : >"$work/pipeline.runs"
  for _ in $(seq "$rounds"); do
    foliora >>"$work/foliora.runs"
    pipeline >>"$work/pipeline.runs"
  done
  ft=$(median "$work/foliora.runs" 1); fm=$(median "$work/foliora.runs" 2)
  pt=$(median "$work/pipeline.runs" 1); pm=$(median "$work/pipeline.runs" 2)
  sides_f=$(pdfinfo "$work/foliora.pdf" | awk '/^Pages/ {print $2}')
  sides_p=$(pdfinfo "$work/pipeline.pdf" | awk '/^Pages/ {print $2}')
  printf '| %s lines (%s / %s sheet sides) | %.3f s | %.3f s | %.3f | %d vs %d | %.2f |\n' \
    "$lines" "$sides_f" "$sides_p" "$ft" "$pt" "$(echo "$ft / $pt" | bc -l)" "$fm" "$pm" \
    "$(echo "$fm / $pm" | bc -l)"
done
echo "(medians of $rounds alternating rounds)"
