#!/usr/bin/env bash
# Sets up and builds Foliora, then lays out the sample book and shows its first sheet side.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configure-and-build.sh
exec build/cli/foliora-print samples/sample-book.txt --page 1
