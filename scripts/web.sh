#!/usr/bin/env bash
# Builds Brisca for the browser with Debian's emscripten (no ports) into
# build-web/; the page to ship is build-web/dist/ (index.html, brisca.js,
# audio-worklet.js, brisca.css, brisca-core.js, brisca-core.wasm).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcmake >/dev/null; then
  echo "scripts/web.sh: emscripten is not installed (apt-get install --no-install-recommends emscripten)" >&2
  exit 1
fi
# Debian's emscripten finds its JavaScript tools (acorn) there whatever
# Node.js runs it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"
dist=build-web/dist
mkdir -p "$dist"
cp web/index.html web/brisca.js web/audio-worklet.js web/brisca.css build-web/brisca-core.js build-web/brisca-core.wasm "$dist"/
echo "web: $dist/brisca-core.wasm $(stat -c %s "$dist/brisca-core.wasm") bytes, $(gzip -9 -c "$dist/brisca-core.wasm" | wc -c) gzip -9"
