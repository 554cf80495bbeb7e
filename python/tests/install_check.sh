#!/usr/bin/env bash
# An install into a temporary prefix gives an importable package that finds
# its installed library, run by the system interpreter from elsewhere.
#   install_check.sh BUILD_DIR PYTHON CART
set -euo pipefail
build=$1 python=$2 cart=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
pkg="$tmp/prefix/lib/python3/dist-packages"
test -f "$pkg/brisca/__init__.py" || { echo "no package in $pkg"; exit 1; }
cp "$cart" "$tmp/cart.nes"
cd "$tmp"
env -u BRISCA_LIBRARY PYTHONPATH="$pkg" "$python" - <<'PY'
import os, sys
import brisca
from brisca import _lib
path = os.path.realpath(_lib.lib._name)
prefix = os.path.realpath("prefix")
assert path.startswith(prefix + os.sep), f"library loaded from {path}, not from the prefix"
with brisca.Console("cart.nes") as c:
    c.step(10)
    assert c.screen.shape == (240, 256, 3)
print("installed package works, library", path)
PY
