#!/usr/bin/env bash
# Frames per second of every image, one build or two side by side.
#
#   scripts/bench.sh [--runs N] [--frames F] [--against BENCH] [IMAGE...]
#   scripts/bench.sh --libretro [--runs N] [--frames F] [IMAGE...]
#
# Runs `brisca-bench frames` on each image (default: every image in
# $BRISCA_ROMS, ../shared/roms beside the checkout) and prints the best of
# N runs (default 7) of F frames (default 3000). With --against, another
# build's brisca-bench runs too, alternating with this one run by run, so
# that both see the same machine load; the last column is this build's
# figure over the other's. A shared machine's load moves single runs by
# tens of percent: the best of several is the figure to compare.
# With --libretro, the libretro core runs beside the program through
# brisca-bench's minimal frontend (its share of the program's figure), and
# so does another console's core, a speed peer ($PEER_CORE, default Debian's
# libretro-nestopia where installed: the program's and our core's figures
# over its own).
# Images run from copies in a temporary directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench="$top/build/bench/brisca-bench"
roms="${BRISCA_ROMS:-$top/../shared/roms}"
runs=7
frames=3000
against=""
libretro=0
images=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --frames) frames="$2"; shift ;;
    --against) against="$2"; shift ;;
    --libretro) libretro=1 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) images+=("$1") ;;
  esac
  shift
done
[ -x "$bench" ] || { echo "bench: no benchmark at $bench (build first)" >&2; exit 2; }
[ -z "$against" ] || [ -x "$against" ] || { echo "bench: no benchmark at $against" >&2; exit 2; }
if [ ${#images[@]} -eq 0 ]; then
  for image in "$roms"/*.nes "$roms"/*.NES; do [ -f "$image" ] && images+=("$image"); done
fi
[ ${#images[@]} -gt 0 ] || { echo "bench: no images (set BRISCA_ROMS)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fps() { "$1" frames "$2" "$frames" | sed -n 's/^frames_per_second=//p'; }
core_fps() { "$bench" libretro "$1" "$2" "$frames" | sed -n 's/^frames_per_second=//p'; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b + 0 > a + 0) ? b : a }'; }

if [ "$libretro" = 1 ]; then
  core="$top/build/host/brisca_libretro.so"
  [ -f "$core" ] || { echo "bench: no core at $core (build first)" >&2; exit 2; }
  arch=$(${CC:-cc} -print-multiarch 2>/dev/null || true)
  peer="${PEER_CORE:-/usr/lib${arch:+/$arch}/libretro/nestopia_libretro.so}"
  [ -f "$peer" ] || peer=""
  printf '%-20s %10s %10s %7s %10s %9s %9s\n' image program core share peer prog/peer core/peer
  for image in "${images[@]}"; do
    name=$(basename "$image")
    copy="$work/$name"
    cp "$image" "$copy"
    program=0 ours=0 theirs=0
    for _ in $(seq "$runs"); do
      program=$(best "$program" "$(fps "$bench" "$copy")")
      ours=$(best "$ours" "$(core_fps "$core" "$copy")")
      [ -z "$peer" ] || theirs=$(best "$theirs" "$(core_fps "$peer" "$copy")")
    done
    awk -v n="$name" -v p="$program" -v o="$ours" -v t="$theirs" 'BEGIN {
      printf "%-20s %10.0f %10.0f %6.0f%% %10s %9s %9s\n", n, p, o, 100 * o / p,
        (t > 0 ? sprintf("%.0f", t) : "-"), (t > 0 ? sprintf("x%.1f", p / t) : "-"),
        (t > 0 ? sprintf("x%.1f", o / t) : "-") }'
  done
  exit 0
fi

for image in "${images[@]}"; do
  name=$(basename "$image")
  copy="$work/$name"
  cp "$image" "$copy"
  ours=0
  theirs=0
  for _ in $(seq "$runs"); do
    [ -z "$against" ] || theirs=$(best "$theirs" "$(fps "$against" "$copy")")
    ours=$(best "$ours" "$(fps "$bench" "$copy")")
  done
  if [ -z "$against" ]; then
    printf '%-20s %9.0f fps\n' "$name" "$ours"
  else
    awk -v n="$name" -v a="$theirs" -v b="$ours" \
      'BEGIN { printf "%-20s %9.0f fps  against %9.0f fps  x%.2f\n", n, b, a, (a > 0 ? b / a : 0) }'
  fi
done
