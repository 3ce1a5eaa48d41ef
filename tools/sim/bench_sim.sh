#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# bench_sim.sh BUILD_DIR [FRAMES]: how fast grottan-sim runs frames of play,
# bare, with a trace, and with the per-frame hashes of the golden traces.
# Reports frames per second of each (best of three runs).
set -eu
build=$(cd "${1:?usage: bench_sim.sh BUILD_DIR [FRAMES]}" && pwd)
frames=${2:-20000}
sim="$build/grottan-sim"
keys=$(mktemp)
trap 'rm -f "$keys" "$keys.err"' EXIT
# Jump on the spot for ever. The air runs out now and then, so the cheat
# code goes in first and the lives are filled up again (7, 8 and 0
# together) every thousand frames: no game over, every frame asked for is
# played.
{
    f=1
    for d in 4 1 7 3 5 0; do printf 'f%d +%s\nf%d -%s\n' $f $d $((f + 2)) $d; f=$((f + 4)); done
    printf 'f%d +SPACE\n' $f   # any other key held while typing would start the code again
    f=1000
    while [ $f -lt "$frames" ]; do
        printf 'f%d +7 +8 +0\nf%d -7 -8 -0\n' $f $((f + 3))
        f=$((f + 1000))
    done
} >"$keys"
now() { date +%s%N; }
run() {
    best=0
    for _ in 1 2 3; do
        t0=$(now)
        "$sim" --dir "$build" --cavern 0 --keys "$keys" --frames "$frames" "$@" >/dev/null 2>"$keys.err" || true
        t1=$(now)
        # The frames the run really played (a game over may end it sooner).
        played=$(sed -n 's/.*; \([0-9]*\) frames of play$/\1/p' "$keys.err")
        if [ "${played:-0}" -ne "$frames" ]; then
            echo "bench_sim: played ${played:-0} frames of the $frames asked for" >&2
            exit 1
        fi
        rate=$((${played:-0} * 1000000000 / (t1 - t0 + 1)))
        [ "$rate" -gt "$best" ] && best=$rate
    done
    echo "$best"
}
printf '%-28s %10s\n' "grottan-sim, $frames frames" "frames/s"
printf '%-28s %10s\n' "bare" "$(run)"
printf '%-28s %10s\n' "--trace (7 variables)" "$(run --trace /dev/null)"
printf '%-28s %10s\n' "--hashes" "$(run --hashes /dev/null)"
