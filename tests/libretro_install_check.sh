#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the libretro core's
# part: the core and its .info file in the libretro folder, the .info naming
# what frontends list it by.
#   tests/libretro_install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
DESTDIR= cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "libretro install check: $*" >&2; exit 1; }
dir=$(grep '^BRISCA_LIBRETRO_DIR:' "$build/CMakeCache.txt" | cut -d= -f2-)
core="$prefix/$dir/brisca_libretro.so"
info="$prefix/$dir/brisca_libretro.info"
[ -s "$core" ] || fail "$dir/brisca_libretro.so was not installed"
[ -s "$info" ] || fail "$dir/brisca_libretro.info was not installed"
nm -D --defined-only "$core" | grep -q ' T retro_run$' || fail "the core exports no retro_run"
# Only the libretro entry points leave the library.
! nm -D --defined-only "$core" | awk '$2 == "T" || $2 == "D" || $2 == "B" {print $3}' | grep -v '^retro_' | grep -q . ||
  fail "the core exports more than the libretro entry points"
for line in 'display_name = ".*Brisca' 'supported_extensions = "nes|nez"' 'supports_no_game = "false"' \
            'savestate = "true"' 'license = '; do
  grep -q "^$line" "$info" || fail "the .info file lacks $line"
done
