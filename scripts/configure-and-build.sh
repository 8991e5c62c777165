#!/usr/bin/env bash
# Installs what is missing, then configures and builds Foliora in build/ (and, with
# --sanitize, everything again under AddressSanitizer and UBSan in build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFOLIORA_WITH_QT=ON >/dev/null
cmake --build build -j"$jobs"

if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DFOLIORA_WITH_QT=ON \
    -DFOLIORA_BENCHMARKS=OFF -DFOLIORA_SANITIZE=ON >/dev/null
  cmake --build build-sanitize -j"$jobs"
fi
