#!/usr/bin/env bash
# Builds the emulator (Release) and runs it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/brisca ]; then
  exec build/brisca "$@"
fi
echo "Built the emulator core, the tests and build/bench/brisca-bench; the player program comes next."
