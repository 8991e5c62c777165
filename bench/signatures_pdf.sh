#!/usr/bin/env bash
# Times foliora-print --pdf on a generated book as one booklet and in signatures of 5 sheets:
# the same sheet sides in another order, so the two should cost the same. The two alternate,
# round by round; the figures are medians of the wall time and of the CPU time (user and
# system), which the other work on a shared machine disturbs less.
# Usage: bench/signatures_pdf.sh [ROUNDS [LINES]]   (after scripts/configure-and-build.sh)
#        defaults: 7 rounds, a book of 300000 lines
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
lines=${2:-300000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the wall and CPU seconds of one run of foliora-print with the given options.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" \
    build/cli/foliora-print "$work/book.txt" --pdf "$work/out.pdf" "$@" 2>/dev/null
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"
}

median() { sort -n -k"$2" "$1" | awk -v col="$2" '{v[NR] = $col} END {print v[int((NR + 1) / 2)]}'; }

build/bench/make_book "$lines" >"$work/book.txt"
: >"$work/booklet.runs"
: >"$work/signatures.runs"
for _ in $(seq "$rounds"); do
  timed >>"$work/booklet.runs"
  timed --sheets-per-signature 5 >>"$work/signatures.runs"
done
sides=$(pdfinfo "$work/out.pdf" | awk '/^Pages/ {print $2}')
bw=$(median "$work/booklet.runs" 1); bc_=$(median "$work/booklet.runs" 2)
sw=$(median "$work/signatures.runs" 1); sc=$(median "$work/signatures.runs" 2)
echo "| book | one booklet | signatures of 5 sheets | ratio |"
echo "|---|---|---|---|"
printf '| %s lines (%s sheet sides), wall | %.2f s | %.2f s | %.3f |\n' \
  "$lines" "$sides" "$bw" "$sw" "$(echo "$sw / $bw" | bc -l)"
printf '| the same, CPU | %.2f s | %.2f s | %.3f |\n' \
  "$bc_" "$sc" "$(echo "$sc / $bc_" | bc -l)"
echo "(medians of $rounds alternating rounds)"
