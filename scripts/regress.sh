#!/usr/bin/env bash
# Runs cartridge images headless and compares what they leave behind (the
# exit screenshot, the RAM dump and the recorded sound) with the checksums
# stored in scripts/regress.sums, so that a restructuring can show that
# nothing moved.
#
#   scripts/regress.sh [--update] [--binary PATH] [IMAGE...]
#
# Without IMAGE every image named in the list is looked for in $BRISCA_ROMS
# (default ../shared/roms beside the checkout; with no list yet, every image
# there); absent images are skipped.
# --update rewrites the stored lines of the images that were run.
# Each image runs from a copy in a temporary directory, since a run writes
# battery files beside its image.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sums="$top/scripts/regress.sums"
binary="$top/build/brisca"
roms="${BRISCA_ROMS:-$top/../shared/roms}"
frameCounts=(600 1800)
update=0
images=()
while [ $# -gt 0 ]; do
  case "$1" in
    --update) update=1 ;;
    --binary) binary="$2"; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) images+=("$1") ;;
  esac
  shift
done
[ -x "$binary" ] || { echo "regress: no program at $binary (build first)" >&2; exit 2; }

if [ ${#images[@]} -eq 0 ]; then
  if [ -f "$sums" ]; then
    while read -r name _; do
      images+=("$roms/$name")
    done < <(grep -v '^#' "$sums" | awk '!seen[$1]++')
  else
    for image in "$roms"/*.nes "$roms"/*.NES; do [ -f "$image" ] && images+=("$image"); done
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same keys every time: Start twice, then a walk with A and B, so that
# games get past their title screens.
cat > "$work/keys.txt" <<'KEYS'
120 125 RETURN
300 305 RETURN
400 700 RIGHT
500 520 Z
800 820 LSHIFT
900 1100 LEFT DOWN
1200 1205 RETURN
KEYS

results="$work/results"
: > "$results"
failed=0
ran=0
for image in "${images[@]}"; do
  name=$(basename "$image")
  if [ ! -f "$image" ]; then
    echo "skip $name (absent)"
    continue
  fi
  for frames in "${frameCounts[@]}"; do
    run="$work/run-$frames"
    rm -rf "$run"; mkdir "$run"
    cp "$image" "$run/$name"
    status=0
    (cd "$run" && "$binary" --headless --frames "$frames" --input "$work/keys.txt" \
        --screenshot shot.png --dump-ram ram.bin --record-audio sound.wav "$name" \
        >/dev/null 2>"$run/stderr") || status=$?
    for kind in shot.png ram.bin sound.wav; do
      sum=missing
      [ -f "$run/$kind" ] && sum=$(sha256sum "$run/$kind" | cut -c1-64)
      echo "$name $frames ${kind%%.*} $sum status=$status" >> "$results"
    done
  done
  ran=$((ran + 1))
done

if [ $update -eq 1 ]; then
  # Lines of images not run this time stay as they were.
  cut -d' ' -f1 "$results" | sort -u > "$work/names"
  : > "$work/kept"
  if [ -f "$sums" ]; then
    grep -v '^#' "$sums" | grep -v -F -w -f "$work/names" > "$work/kept" || true
  fi
  { echo "# image frames output sha256 exit-status; written by scripts/regress.sh --update"
    cat "$work/kept" "$results" | sort -s -k1,1 -k2,2n; } > "$work/sums"
  cp "$work/sums" "$sums"
  echo "regress: stored $(wc -l < "$results") lines for $ran images"
  exit 0
fi

while read -r name frames kind sum status; do
  stored=$(awk -v n="$name" -v f="$frames" -v k="$kind" '$1 == n && $2 == f && $3 == k {print $4 " " $5}' "$sums")
  if [ -z "$stored" ]; then
    echo "NEW  $name $frames $kind (not in the list)"
  elif [ "$stored" != "$sum $status" ]; then
    echo "DIFF $name $frames $kind: stored $stored, now $sum $status"
    failed=1
  fi
done < "$results"
if [ $failed -eq 0 ]; then
  echo "regress: $ran images unchanged"
else
  echo "regress: differences found" >&2
fi
exit $failed
