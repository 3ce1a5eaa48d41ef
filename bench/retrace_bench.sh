#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program in a window under Xvfb and reports
#   - the retrace clock: mean rate and the spread of its tick intervals
#     (aim: 60 Hz within 0.5 %, 99 % of intervals within 2 ms of 16.7 ms),
#   - the same for the returns from the retrace wait (what the game sees),
#   - the CPU the mode loop uses, idle on the loading screen and on the
#     title with its tune (aim: under 5 % of a core when idle).
# Usage: retrace_bench.sh path/to/grottan [seconds] [program options, e.g. --scale 1]
#        (data files beside the program)
set -eu
exe=$(readlink -f "$1")
secs=${2:-10}
shift; [ $# -gt 0 ] && shift
src=$(dirname "$exe")
here=$(dirname "$(readlink -f "$0")")

for tool in Xvfb python3; do
    command -v $tool >/dev/null || { echo "bench: $tool is needed" >&2; exit 2; }
done

work=$(mktemp -d /tmp/grottan-bench.XXXXXX)
xpid=""; gpid=""
cleanup() {
    [ -n "$gpid" ] && kill "$gpid" 2>/dev/null || true
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A private copy of the program and its data, so the settings file it
# writes at the end does not land in the build directory.
cp "$exe" "$work/grottan"
for f in set0.lev pick.wav jump.wav die.wav game.mid; do
    [ -e "$src/$f" ] && cp "$src/$f" "$work/"
done
[ -d "$src/gfxdata" ] && cp -r "$src/gfxdata" "$work/"

# A free display number.
n=91
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=:$n
i=0
while [ ! -e /tmp/.X11-unix/X$n ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done

cpu_ticks() { awk '{print $14 + $15}' /proc/$1/stat; }

GROTTAN_TICKLOG="$work/ticks.log" "$work/grottan" "$@" >"$work/out.log" 2>"$work/err.log" &
gpid=$!
sleep 2   # start-up over
t0=$(date +%s.%N); c0=$(cpu_ticks $gpid)
sleep "$secs"
t1=$(date +%s.%N); c1=$(cpu_ticks $gpid)
title=""
if command -v xdotool >/dev/null; then
    # Any key leaves the loading screen for the title and its tune.
    xdotool mousemove 100 100 keydown space sleep 0.2 keyup space
    sleep 2
    t2=$(date +%s.%N); c2=$(cpu_ticks $gpid)
    sleep "$secs"
    t3=$(date +%s.%N); c3=$(cpu_ticks $gpid)
    title="$t2 $c2 $t3 $c3"
fi
if command -v xwininfo >/dev/null; then
    echo "window: $(xwininfo -root -tree | sed -n 's/.*"Grottan".*)  *\([0-9]*x[0-9]*\).*/\1/p' | head -1) on a 1920x1080 screen"
fi
kill -TERM $gpid
wait $gpid || { echo "bench: the program did not quit cleanly" >&2; cat "$work/err.log" >&2; exit 1; }
gpid=""

python3 "$here/retrace_report.py" "$work/ticks.log" "$(getconf CLK_TCK)" "$t0 $c0 $t1 $c1" "$title"
