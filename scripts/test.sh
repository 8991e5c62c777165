#!/usr/bin/env bash
# Sets up, builds and runs every test: the full build, then the Debian package checked by
# lintian, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzzer for 30 s on its seeds.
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
echo "== the Debian package =="
# Any error or warning of lintian fails the run; its notes for information do not.
(cd build && rm -f foliora_*.deb && cpack -G DEB >cpack.log &&
  lintian --fail-on error,warning foliora_*.deb) ||
  status=1
echo "== under AddressSanitizer and UndefinedBehaviorSanitizer =="
# Full stacks (slower) so that the suppressions can name the system library frame a leak
# comes from; a symbolizer that reads the exported names of libraries without debug symbols.
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
  LSAN_OPTIONS=suppressions=$PWD/../tests/lsan-suppressions.txt:print_suppressions=0 \
  ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j2) || status=1
echo "== fuzzing =="
bash scripts/fuzz.sh 30 || status=1
exit $status
