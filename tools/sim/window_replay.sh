#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# window_replay.sh GROTTAN SIM BUILD_DIR
# A game played in a real window (under Xvfb, keys typed with xdotool) is
# recorded with --record; grottan-sim plays the recording back headless and
# must end in the same state and show the same picture as the window did.
# Exits 77 (skipped) when the X tools are missing.
set -u
grottan=$(realpath "$1") sim=$(realpath "$2") build=$(realpath "$3")
for tool in Xvfb xdotool xwd convert compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window_replay: $tool is missing; skipped"; exit 77; }
done

work=$(mktemp -d /tmp/grottan-window-XXXXXX) || exit 1
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window_replay: $*"; exit 1; }

# The game runs from a directory of links, so the build's settings stay alone.
for f in set0.lev gfxdata pick.wav jump.wav die.wav game.mid; do ln -s "$build/$f" "$work/$f"; done
ln -s "$grottan" "$work/grottan"

# Xvfb picks a free display itself and writes its number once it is ready.
# -noreset: the program's display probe, the first client to leave, would
# otherwise reset the server just as the next one connects.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1)); [ $tries -gt 100 ] && fail "Xvfb did not start"; sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

"$work/grottan" --scale 1 --record "$work/game.rep" >"$work/game.out" 2>&1 &
game_pid=$!
win=$(timeout 10 xdotool search --sync --name '^Grottan$' | tail -n 1)
[ -n "$win" ] || fail "no game window"
# The window takes the focus once it is shown.
tries=0
until xdotool windowfocus "$win" 2>/dev/null; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && fail "the window takes no focus"; sleep 0.1
done
sleep 0.5

press() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
press Return 0.2          # the loading screen gives way to the title
sleep 1.5
press Return 0.2          # a game
sleep 1
xdotool keydown p; sleep 1.2
press space 0.1           # a jump while walking right
sleep 0.8
xdotool keyup p
press o 0.6               # back left
press a 0.3               # pause: the picture stays as it is, with the sign over it
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
xwd -root -silent >"$work/shot.xwd" || fail "no screenshot"
press F10 0.3
tries=0
while kill -0 "$game_pid" 2>/dev/null; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && fail "the game did not quit on F10"; sleep 0.1
done
game_pid=

"$sim" --dir "$work" --keys "$work/game.rep" --window-png "$work/sim.png" --state "$work/sim.json" 2>"$work/sim.err" ||
    { cat "$work/sim.err"; fail "grottan-sim failed"; }
field() { "$(dirname "$0")/state_field.py" "$work/sim.json" "$1"; }
[ "$(field stop)" = quit ] || fail "the playback did not end on F10: $(field stop)"
[ "$(field MODE)" = 2 ] && [ "$(field PAUSE)" = 1 ] || fail "the playback is not in a paused game"
[ "$(field PLAYframe)" -gt 50 ] || fail "the playback saw only $(field PLAYframe) frames of play"

convert "xwd:$work/shot.xwd" -crop "320x240+$X+$Y" +repage "$work/window.png" || fail "cannot crop"
# The window's colours are the palette widened by the display; allow that.
differ=$(compare -metric AE -fuzz 3% "$work/window.png" "$work/sim.png" /dev/null 2>&1)
[ "$differ" = 0 ] || fail "the picture differs from the window in $differ pixels"

# The same comparison tells an earlier moment of the game apart.
retrace=$(field retrace)
"$sim" --dir "$work" --keys "$work/game.rep" --retraces $((retrace - 40)) --window-png "$work/early.png" 2>/dev/null
differ=$(compare -metric AE -fuzz 3% "$work/window.png" "$work/early.png" /dev/null 2>&1)
[ "$differ" != 0 ] || fail "an earlier picture cannot be told from the last"

echo "window_replay: $(grep -c '^[0-9]' "$work/game.rep") key changes over $retrace retraces played back;" \
     "frame $(field PLAYframe), miner at $(field cPOBBYx),$(field cPOBBYy), score $(field SCORE)"
