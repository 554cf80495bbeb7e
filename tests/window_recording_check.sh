#!/usr/bin/env bash
# A recording made in a real window, with keys sent to it, plays back
# headless to the same RAM: the window's input path and the recorder agree.
#   window_recording_check.sh PROGRAM IMAGE
# Skips (status 77) without Xvfb or xdotool.
set -euo pipefail
# The X libraries a window loads keep allocations to the end of the process,
# which the leak checker of a sanitizer build would count as ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
program=$1
image=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$image" "$work/game.nes"
display=:$((90 + RANDOM % 800))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdotool -display "$display" getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config
cd "$work"
"$program" --window --no-auto-pause --no-vsync --frames 240 --record-input rec.txt --dump-ram window.bin game.nes 2>err.txt &
run=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "game.nes - Brisca" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "the window never appeared"; cat err.txt; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
# A held in a stretch, then Right, then both.
xdotool keydown --window "$window" z; sleep 0.4; xdotool keyup --window "$window" z
sleep 0.2
xdotool keydown --window "$window" Right; sleep 0.3
xdotool keydown --window "$window" z; sleep 0.3
xdotool keyup --window "$window" z; xdotool keyup --window "$window" Right
status=0
wait $run || status=$?
[ $status -eq 0 ] || { echo "the window run ended with status $status:"; tail -20 err.txt; exit 1; }
grep -q "^[0-9]* [0-9]* .*Z" rec.txt || { echo "no key reached the recording:"; cat rec.txt; exit 1; }
frames=$(sed -n 's/^# .* input recording: \([0-9]*\) frames.*/\1/p' rec.txt)
"$program" --headless --input rec.txt --frames "$frames" --dump-ram played.bin game.nes 2>>err.txt
cmp window.bin played.bin || { echo "the playback's RAM differs from the window's"; exit 1; }
echo "recorded $frames frames in a window; the playback matches"
