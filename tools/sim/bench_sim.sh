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
# Jump on the spot for ever: the miner stays alive and every frame is played.
printf 'f1 +SPACE\n' >"$keys"
now() { date +%s%N; }
run() {
    best=0
    for _ in 1 2 3; do
        t0=$(now)
        "$sim" --dir "$build" --cavern 0 --keys "$keys" --frames "$frames" "$@" >/dev/null 2>"$keys.err" || true
        t1=$(now)
        # The frames the run really played (a game over may end it sooner).
        played=$(sed -n 's/.*; \([0-9]*\) frames of play$/\1/p' "$keys.err")
        rate=$((${played:-0} * 1000000000 / (t1 - t0 + 1)))
        [ "$rate" -gt "$best" ] && best=$rate
    done
    echo "$best"
}
printf '%-28s %10s\n' "grottan-sim, $frames frames" "frames/s"
printf '%-28s %10s\n' "bare" "$(run)"
printf '%-28s %10s\n' "--trace (7 variables)" "$(run --trace /dev/null)"
printf '%-28s %10s\n' "--hashes" "$(run --hashes /dev/null)"
