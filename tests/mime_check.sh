#!/usr/bin/env bash
# The image file type is well-formed XML that the desktop's file-type
# database takes: its magic is the four bytes "NES" $1A at the start.
#   tests/mime_check.sh desktop/brisca-mime.xml
# Exit 77 (skipped) without xmllint (Debian: libxml2-utils).
set -euo pipefail
file="$1"
fail() { echo "mime check: $*" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "mime check: xmllint is not installed (libxml2-utils)"; exit 77; }
xmllint --noout "$file" || fail "$file is not well-formed XML"

if command -v update-mime-database >/dev/null; then
  db=$(mktemp -d)
  trap 'rm -rf "$db"' EXIT
  mkdir "$db/packages"
  cp "$file" "$db/packages/brisca.xml"
  # Besides its errors it notes that the folder is not one the desktop searches.
  said=$(update-mime-database "$db" 2>&1) || fail "update-mime-database failed: $said"
  ! grep -qi -e error -e invalid -e unknown -e warning <<<"$said" || fail "update-mime-database complained: $said"
  grep -q '^application/x-nes-rom:\*\.nes$' "$db/globs" || fail "no *.nes pattern in the database"
  # The magic entry: offset 0, a 2-byte big-endian length of 4, then the bytes.
  od -An -c "$db/magic" | tr -s ' ' | grep -q '0 = \\0 004 N E S 032' || fail "the magic is not \"NES\" \$1A"
fi
echo "mime check: the file type is valid"
