#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   scripts/test.sh              Release build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build
config=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_SANITIZE=ON)
fi
jobs=$(nproc)
cmake -S . -B "$build" "${config[@]}"
cmake --build "$build" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -j"$jobs"
# The browser build, when its tools are here (scripts/test-web.sh installs them),
# beside the release build.
if [ "$build" != build ]; then
  :
elif command -v emcmake >/dev/null && [ -x /usr/bin/chromium ] && command -v node >/dev/null && command -v npm >/dev/null; then
  bash scripts/test-web.sh
else
  echo "skip the web build's test: emscripten, chromium, node or npm is not installed (scripts/test-web.sh installs them)"
fi
