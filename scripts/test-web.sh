#!/usr/bin/env bash
# Builds the web build and drives it in Debian's chromium, headless, against
# the native program (web/test/test.mjs). Installs emscripten, chromium and
# Node.js with apt, and puppeteer-core (no browser of its own) with npm, when
# missing; builds the native program too when it is not built.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v emcmake >/dev/null || need+=(emscripten)
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if [ ! -x build/brisca ] || [ ! -f build/tests/carts/program_probe.nes ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)"
fi
bash scripts/web.sh
if [ ! -d web/test/node_modules/puppeteer-core ]; then
  (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --no-package-lock --silent)
fi
node web/test/test.mjs "$PWD"
