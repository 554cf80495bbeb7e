#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks libbrisca's part:
# the library under its soname with the development link, the header, and
# only the brisca_* calls exported.
#   tests/library_install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
DESTDIR= cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "library install check: $*" >&2; exit 1; }
dir=$(grep '^CMAKE_INSTALL_LIBDIR:' "$build/CMakeCache.txt" | cut -d= -f2-)
library="$prefix/${dir:-lib}/libbrisca.so.0"
[ -s "$library" ] || fail "${dir:-lib}/libbrisca.so.0 was not installed"
[ -L "$prefix/${dir:-lib}/libbrisca.so" ] || fail "no development link libbrisca.so"
[ -s "$prefix/include/brisca.h" ] || fail "include/brisca.h was not installed"
grep -q '^Libs: .*-lbrisca' "$prefix/${dir:-lib}/pkgconfig/brisca.pc" || fail "no pkg-config file brisca.pc"
objdump -p "$library" | grep -q 'SONAME *libbrisca\.so\.0$' || fail "the soname is not libbrisca.so.0"
exports=$(nm -D --defined-only "$library" | awk '$2 == "T" || $2 == "D" || $2 == "B" {sub(/@.*/, "", $3); print $3}')
grep -q '^brisca_run$' <<<"$exports" || fail "the library exports no brisca_run"
! grep -v '^brisca_' <<<"$exports" | grep -q . || fail "the library exports more than its calls: $(grep -v '^brisca_' <<<"$exports" | head -5)"
# Every call the header declares is exported.
for call in $(grep -oE '\bbrisca_[a-z_]+\(' "$prefix/include/brisca.h" | tr -d '(' | sort -u); do
  grep -qx "$call" <<<"$exports" || fail "$call is declared but not exported"
done
echo "library install check: libbrisca.so.0 and brisca.h installed, only the brisca_* calls exported"
