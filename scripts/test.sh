#!/usr/bin/env bash
# Sets up, builds and runs every test: the full build, then the toolkit-free tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configure-and-build.sh --sanitize

export QT_QPA_PLATFORM=offscreen
export QTEST_FUNCTION_TIMEOUT=60000
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

status=0
(cd build && ctest --output-on-failure -j2) || status=1
echo "== under AddressSanitizer and UndefinedBehaviorSanitizer =="
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -L core -j2) || status=1
exit $status
