#!/usr/bin/env bash
# Builds with ThreadSanitizer in build-tsan/ and runs the tests of several
# consoles at once (on threads of their own and interleaved); any race
# fails the run.
#   scripts/tsan.sh [GTEST_FILTER]   default: ConsoleTogether.*
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

filter=${1:-ConsoleTogether.*}
build=build-tsan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_TSAN=ON
cmake --build "$build" -j"$(nproc)" --target brisca_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$build"/tests/brisca_tests --gtest_filter="$filter"
