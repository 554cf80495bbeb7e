#!/usr/bin/env bash
# Builds the emulator (Release) and runs it. Without arguments it plays the
# demo cartridge; otherwise the arguments go to the program, for example
#   scripts/run.sh --window path/to/game.nes
# Paths are taken relative to the directory the script is called from; only
# the program and the demo cartridge are built.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target brisca demo_cart
if [ $# -eq 0 ]; then
  exec "$top/build/brisca" "$top/build/demo.nes"
fi
exec "$top/build/brisca" "$@"
