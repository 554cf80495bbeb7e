#!/usr/bin/env bash
# The menu and dropped files in a real window on a virtual X display:
#  - F1 opens the menu and the game waits under it (the frame counter the
#    probe keeps at $0300 stops), and the screenshot written with the menu
#    open is the game's picture alone;
#  - Escape closes it without ending the run, and the game runs on;
#  - a click on an item chooses it;
#  - a file dropped on the window replaces the game (title, recent list),
#    and one that cannot be loaded leaves the game running.
# Skipped (77) without Xvfb or xdotool; scripts/setup.sh installs both.
set -euo pipefail
# The X libraries a window loads keep allocations to the end of the process,
# which the leak checker of a sanitizer build would count as ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
program=$(realpath "$1")
carts=$(realpath "$2")
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; fi
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$carts/program_probe.nes" "$work/probe.nes"
cp "$carts/picture_grey.nes" "$work/second.nes"
head -c 100 /dev/urandom >"$work/broken.nes"

# A free display number from the server itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME="$work/config"
unset BRISCA_TEST_DROP

# The 16-bit frame count at $0300 of a RAM dump.
counter() { od -An -tu2 -j 768 -N 2 "$1" | tr -d ' '; }
fail() { echo "FAIL: $*"; for f in "$work"/*.err; do echo "== $f"; cat "$f"; done; exit 1; }

# Starts a run in the background; its window's id goes to $window.
start() {
  local name=$1; shift
  (cd "$work" && exec "$program" --window "$@" 2>"$work/$name.err") &
  run_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "Brisca" | head -1) || true
  [ -n "$window" ] || fail "no window for the $name run"
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
}
key() { xdotool key --window "$window" "$1"; }

# The menu stays open to the end: the counter stops at the opening.
start open --frames 300 --dump-ram open.bin --screenshot open.png probe.nes
sleep 1
key F1
sleep 1
key Down
wait "$run_pid" || true
grep -q "brisca: menu$" "$work/open.err" || fail "F1 opened no menu"
opened=$(counter "$work/open.bin")
[ "$opened" -lt 250 ] || fail "the game ran on under the menu ($opened frames of 300)"
"$program" --headless --frames "$opened" --screenshot "$work/plain.png" "$work/probe.nes" 2>/dev/null
cmp -s "$work/open.png" "$work/plain.png" || fail "the screenshot with the menu open differs from the game's picture"
echo "menu open: the game stopped at frame $opened of 300; the screenshot holds no menu"

# Escape closes it and the game goes on; the run ends by its frame limit.
start close --frames 600 --dump-ram close.bin probe.nes
sleep 1
key F1
sleep 1
key Escape
wait "$run_pid" || true
grep -q "brisca: menu closed" "$work/close.err" || fail "Escape did not close the menu"
closed=$(counter "$work/close.bin")
[ "$closed" -lt 600 ] && [ "$closed" -gt 300 ] || fail "the game did not run on after the menu ($closed frames of 600)"
echo "menu closed by Escape: $closed frames of 600 ran"

# A click on the menu's last item, Quit, ends the run long before its limit.
start click --frames 3000 --dump-ram click.bin probe.nes
sleep 1
key F1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# Quit is the eleventh item: its middle is 120 of the picture's 224 rows, which fill the window's height.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((120 * HEIGHT / 224)) click 1
for _ in $(seq 100); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$run_pid" 2>/dev/null && fail "the click on Quit did not end the run"
wait "$run_pid" || true
echo "a click on Quit ended the run at frame $(counter "$work/click.bin") of 3000"

# A dropped image replaces the game: the title and the recent list follow.
export BRISCA_TEST_DROP="$work/second.nes"
start drop --frames 200 --dump-ram drop.bin probe.nes
timeout 20 xdotool search --sync --name "second.nes - Brisca" >/dev/null || fail "the title does not name the dropped image"
wait "$run_pid" || true
grep -q "opened $work/second.nes" "$work/drop.err" || fail "the dropped image was not opened"
grep -q "second.nes" "$work/config/brisca/brisca.conf" || fail "the recent list does not hold the dropped image"
echo "dropped image opened, titled and recorded"

# One that cannot be loaded leaves the probe running: its counter reaches the limit.
export BRISCA_TEST_DROP="$work/broken.nes"
start broken --frames 120 --dump-ram broken.bin probe.nes
wait "$run_pid" || true
grep -q "could not open $work/broken.nes" "$work/broken.err" || fail "the broken drop was not refused"
[ "$(counter "$work/broken.bin")" -ge 119 ] || fail "the game did not keep running after a refused drop"
echo "broken drop refused; the game kept running"
