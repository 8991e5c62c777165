#!/usr/bin/env bash
# Times 100 turns of the booklet window's preview to sheets spread over the 300,000-line book
# (bench/window_bench, offscreen), once as the machine is and once with two busy loops, one
# for each of two cores, which it stops however it ends. Prints the median, the 95th
# percentile and the longest turn of each run.
# Usage: bench/sheet_turn.sh   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
  loops=()
}
trap stop_loops EXIT

turns() {  # label
  QT_QPA_PLATFORM=offscreen build/bench/window_bench --benchmark_filter=TurnSheet \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v label="$1" 'NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
      /TurnSheet/ { printf "| %s | %.1f ms | %.1f ms | %.1f ms |\n", label,
                    $col["\"p50_ms\""], $col["\"p95_ms\""], $col["\"max_ms\""] }'
}

echo "| machine | p50 | p95 | max |"
echo "|---|---|---|---|"
turns "as it is"
for _ in 1 2; do
  bash -c 'while :; do :; done' &
  loops+=("$!")
done
turns "two busy loops"
stop_loops
