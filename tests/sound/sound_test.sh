#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the real program into a PulseAudio null sink and listens:
#   the title tune is clearly above silence, the in-game melody too,
#   after the music key the tune is silent while a jump still sounds,
#   and F10 still quits in order.
# Usage: sound_test.sh path/to/grottan   (data files beside it)
set -u
exe=$(readlink -f "$1")
src=$(dirname "$exe")
for tool in Xvfb xdotool pulseaudio pactl parec python3; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -e "$src/game.mid" ] || { echo "skipped: no game.mid beside the program"; exit 77; }

work=$(mktemp -d /tmp/grottan-sound.XXXXXX)
xpid=""; gpid=""
cleanup() {
    [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    pulseaudio --kill 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

cp "$exe" "$work/grottan"
for f in set0.lev pick.wav jump.wav die.wav game.mid; do [ -e "$src/$f" ] && cp "$src/$f" "$work/"; done
cp -r "$src/gfxdata" "$work/"

# A private sound server and display, so nothing of the user's is touched.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio --start -n --exit-idle-time=-1 --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=grottan_sink" >"$work/pulse.log" 2>&1 ||
    { echo "skipped: the sound server would not start"; cat "$work/pulse.log"; exit 77; }
pactl set-default-sink grottan_sink

n=131
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=:$n
i=0
while [ ! -e /tmp/.X11-unix/X$n ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done

"$work/grottan" >"$work/out.log" 2>"$work/err.log" &
gpid=$!
sleep 2
xdotool mousemove 50 50

fails=0
press() { xdotool keydown "$1" sleep "$2" keyup "$1"; }
# Records $1 seconds from the sink and prints the loudness (RMS, 16-bit).
listen() {
    timeout "$1" parec -d grottan_sink.monitor --format=s16le --channels=1 --rate=22050 --raw \
        >"$work/rec.raw" 2>/dev/null
    python3 -c '
import array, math, sys
a = array.array("h", open(sys.argv[1], "rb").read()[2205 * 2:])   # skip the first 0.1 s
print(int(math.sqrt(sum(x * x for x in a) / len(a))) if a else 0)' "$work/rec.raw"
}
expect() {   # what, level, "loud" or "silent"
    ok=0
    case $3 in
    loud) [ "$2" -gt 300 ] && ok=1 ;;
    silent) [ "$2" -lt 30 ] && ok=1 ;;
    esac
    if [ $ok -eq 1 ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1 should be $3, level $2"; fails=$((fails + 1)); fi
}

press space 0.2                 # the loading screen gives way to the title
sleep 0.5
expect "title tune" "$(listen 2.5)" loud
press Return 0.2                # a game, with its melody
sleep 1
expect "in-game melody" "$(listen 2.5)" loud

# The music key flips the setting in every frame it is held, so it is
# tapped for less than a frame, and tapped again if the tap fell between.
level=""
for try in 1 2 3 4 5 6; do
    press h 0.03
    sleep 0.6
    level=$(listen 1.5)
    [ "$level" -lt 30 ] && break
done
expect "tune after the music key" "$level" silent
press space 0.1                 # a jump: its sample still sounds
expect "jump while the tune is silent" "$(listen 1.2)" loud
sleep 2
expect "tune after the jump" "$(listen 1.2)" silent

press F10 0.3
i=0
while kill -0 $gpid 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
wait $gpid; status=$?
gpid=""
[ $status -eq 0 ] && echo "ok: F10 quits with status 0" || { echo "FAIL: exit status $status"; fails=$((fails + 1)); }
[ $fails -eq 0 ] || { echo "--- program stderr"; cat "$work/err.log"; }
exit $fails
