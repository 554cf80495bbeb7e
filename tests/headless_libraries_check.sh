#!/usr/bin/env bash
# A headless run loads no SDL: the program names no SDL library, and a
# headless run's process maps none.
set -euo pipefail
program=$1
image=$2
if readelf -d "$program" | grep NEEDED | grep -qi sdl; then
  echo "the program names an SDL library:"; readelf -d "$program" | grep NEEDED; exit 1
fi
maps=$(LD_DEBUG=libs "$program" --headless --frames 1 "$image" 2>&1 >/dev/null | grep -i "calling init" || true)
if grep -qi sdl <<<"$maps"; then
  echo "a headless run loaded SDL:"; echo "$maps"; exit 1
fi
echo "no SDL in a headless run"
