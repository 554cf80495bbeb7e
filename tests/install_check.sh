#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs:
# the program, the man page, the desktop entry for NES images, the icon and
# the image file type.
#   tests/install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# Without DESTDIR the install refreshes the file-type and desktop caches of
# the prefix, as onto a live system, and fails when a refresh fails.
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install check: $*" >&2; exit 1; }
for f in bin/brisca share/man/man6/brisca.6 share/applications/brisca.desktop \
         share/icons/hicolor/scalable/apps/brisca.svg share/icons/hicolor/128x128/apps/brisca.png \
         share/mime/packages/brisca.xml; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/brisca" ] || fail "bin/brisca is not executable"
"$prefix/bin/brisca" --version | grep -q '^brisca ' || fail "the installed program does not run"
# The installed program finds its window module (SDL's dummy drivers: no display needed).
if SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/brisca" --window --frames 2 "$build/demo.nes" 2>"$prefix/window.err"; then
  :
elif grep -q "brisca-sdl.so" "$prefix/window.err"; then
  fail "the installed program does not find its window module: $(cat "$prefix/window.err")"
fi

desktop="$prefix/share/applications/brisca.desktop"
grep -q '^MimeType=.*application/x-nes-rom;' "$desktop" || fail "the desktop entry does not open NES images"
grep -q '^Exec=brisca .*%f' "$desktop" || fail "the desktop entry does not pass the file"
grep -q '^Icon=brisca$' "$desktop" || fail "the desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused the entry"
fi

grep -q 'type="application/x-nes-rom"' "$prefix/share/mime/packages/brisca.xml" || fail "no image file type"
grep -q 'pattern="\*.nes"' "$prefix/share/mime/packages/brisca.xml" || fail "the file type has no .nes pattern"
if command -v update-mime-database >/dev/null; then
  grep -q '^application/x-nes-rom:\*\.nes$' "$prefix/share/mime/globs" || fail "the file-type database was not refreshed"
fi
head -c 8 "$prefix/share/icons/hicolor/128x128/apps/brisca.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' ||
  fail "the PNG icon is not a PNG"
grep -q '<svg ' "$prefix/share/icons/hicolor/scalable/apps/brisca.svg" || fail "the SVG icon is not SVG"

if command -v man >/dev/null; then
  page=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/brisca.6" 2>"$prefix/man.err" | col -b) ||
    fail "man could not render the page"
  [ ! -s "$prefix/man.err" ] || fail "man warned: $(cat "$prefix/man.err")"
  for word in --headless --disk-system "EXIT STATUS" "HOT KEYS" ENVIRONMENT; do
    grep -q -- "$word" <<<"$page" || fail "the man page lacks $word"
  done
fi
echo "install check: all installed"
