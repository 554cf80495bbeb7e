#!/usr/bin/env bash
# The layers keep to their sides:
#   the core folders include nothing of shell/ or host/;
#   shell/main.cpp includes no SDL header;
#   host/ and shell/ reach the core through console/ only;
#   the core library holds no writable data (a console is a value, so
#   nothing of one may live in a static).
#
#   tests/layout_check.sh SOURCE_DIR CORE_LIBRARY
set -uo pipefail
root=$(cd "${1:?source directory}" && pwd)
library=${2:?core library}
core=(cpu cartridge mappers video sound disk save trace cheats console)
failed=0

fail() {
  echo "layout: $*" >&2
  failed=1
}

# The project file an include line names, relative to the root; empty for
# system and library headers.
project_header() {
  local file=$1 name=$2 candidate
  for candidate in "$(dirname "$file")/$name" "$root/$name"; do
    if [ -f "$candidate" ]; then
      candidate=$(realpath "$candidate")
      case "$candidate" in
        "$root"/*) echo "${candidate#"$root"/}"; return ;;
      esac
    fi
  done
}

# "file:line:name" for every #include in the given files.
includes() {
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" 2>/dev/null |
    sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1:\2:\3/'
}

sources_in() {
  local dir
  for dir in "$@"; do
    [ -d "$root/$dir" ] && find "$root/$dir" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \)
  done
}

# (a) The core includes nothing of the frontends.
mapfile -t coreFiles < <(sources_in "${core[@]}")
[ ${#coreFiles[@]} -gt 0 ] || fail "no core sources under $root"
while IFS=: read -r file line name; do
  [ -n "$file" ] || continue
  header=$(project_header "$file" "$name")
  if [[ "$header" == shell/* || "$header" == host/* || "$name" =~ ^(\.\./)*(shell|host)/ ]]; then
    fail "${file#"$root"/}:$line includes $name"
  fi
done < <(includes "${coreFiles[@]}")

# (b) The program's entry knows no SDL.
while IFS=: read -r file line name; do
  [ -n "$file" ] || continue
  if [[ "$name" == *SDL* ]]; then fail "shell/main.cpp:$line includes $name"; fi
done < <(includes "$root/shell/main.cpp")

# (c) The frontends reach the core through its face.
mapfile -t frontFiles < <(sources_in host shell)
while IFS=: read -r file line name; do
  [ -n "$file" ] || continue
  header=$(project_header "$file" "$name")
  [ -n "$header" ] || continue
  case "$header" in
    console/* | host/* | shell/*) ;;
    *) fail "${file#"$root"/}:$line includes $name, inside the core" ;;
  esac
done < <(includes "${frontFiles[@]}")

# (d) No writable data in the core library: symbols in .data, .bss, .tdata,
# .tbss and their subsections, but for relocated read-only data and what
# the compiler adds itself (DW.ref.* references, AddressSanitizer's
# __odr_asan.* markers).
if [ ! -f "$library" ]; then
  fail "no core library at $library"
else
  table=$(objdump -t "$library") || fail "objdump could not read $library"
  writable=$(awk -F'\t' '
    /^In archive/ { next }
    /:[[:space:]]+file format/ { member = $0; sub(/:[[:space:]]+file format.*/, "", member); next }
    NF >= 2 {
      n = split($1, head, " ")
      section = head[n]
      if (head[n - 1] ~ /d/) next                      # a section or file symbol
      if (section !~ /^\.(data|bss|tdata|tbss)(\.|$)/) next
      if (section ~ /^\.data\.rel\.ro/) next
      m = split($2, tail, " ")
      name = tail[m]
      if (name ~ /^(DW\.ref|__odr_asan)\./) next
      print member ": " section " " name
    }' <<<"$table")
  if [ -n "$writable" ]; then
    fail "writable data in $(basename "$library"):"
    if command -v c++filt >/dev/null; then
      while IFS= read -r entry; do
        printf '  %s  (%s)\n' "$entry" "$(c++filt "${entry##* }")" >&2
      done <<<"$writable"
    else
      sed 's/^/  /' <<<"$writable" >&2
    fi
  fi
fi

[ "$failed" -eq 0 ] && echo "layout: core, host and shell keep to their sides; no writable data in the core"
exit "$failed"
