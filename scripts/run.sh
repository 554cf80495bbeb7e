#!/usr/bin/env bash
# Builds the emulator (Release) and runs it. Without arguments it plays the
# demo cartridge; otherwise the arguments go to the program, for example
#   scripts/run.sh --window path/to/game.nes
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ $# -eq 0 ]; then
  exec build/brisca build/demo.nes
fi
exec build/brisca "$@"
