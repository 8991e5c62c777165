#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs each for SECONDS
# (30 unless given), two at a time, starting from its committed seeds in fuzz/corpus/. What a
# run discovers goes to build-fuzz/corpus/, so the next run starts from there too. Exits 1
# when a target fails to build or breaks its property; the input that broke it is kept in
# build-fuzz/crashes/ and replays with: build-fuzz/fuzz/TARGET build-fuzz/crashes/FILE
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOLIORA_WITH_QT=OFF -DFOLIORA_BENCHMARKS=OFF -DFOLIORA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"

fuzz_one() {
  local target=$1 seconds=$2 log=build-fuzz/$1.log
  mkdir -p "build-fuzz/corpus/$target" build-fuzz/crashes
  if "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="build-fuzz/crashes/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "$target: held for ${seconds} s ($(grep -o 'Done [0-9]* runs' "$log" | tail -1))"
  else
    echo "$target: FAILED"
    grep -v '^#' "$log" | tail -40
    return 1
  fi
}
export -f fuzz_one

ls fuzz/corpus | xargs -P2 -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$seconds"
