#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# report.sh SIM SOLVE BUILD DIR: a line per solution replay in DIR, starting
# with the cavern number: the air the replay uses (checked by the game
# itself) and the tightest timing window on it (grottan-solve --latitude, a
# search over the real game; 8 means 8 frames or more). A frame of play at
# the default speed lasts three retraces of 60 Hz, 50 ms. The caverns are
# measured $GROTTAN_JOBS at a time (default 6).
set -u
sim=$1 solve=$2 build=$3 dir=$4
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
for keys in "$dir"/[0-9][0-9].keys; do basename "$keys" .keys; done |
    xargs -P "${GROTTAN_JOBS:-6}" -I NN sh -c '
        n=$(expr NN + 0)
        air=$("$1/check.sh" "$2" "$4" $n "$1/NN.keys" | sed -n "s/.*air used \([^,]*\),.*/\1/p")
        lat=$("$3" --dir "$4" --cavern $n --latitude "$1/NN.keys" | sed -n "s/.*, window \([0-9]*\)$/\1/p")
        [ -n "$air" ] || air="not completed"
        [ -n "$lat" ] || lat=0
        echo "$n: air used $air, window $lat ($((lat * 50)) ms)" > "$5/NN"' sh "$dir" "$sim" "$solve" "$build" "$out"
status=0
for f in "$out"/*; do cat "$f"; grep -q 'not completed' "$f" && status=1; done
exit $status
