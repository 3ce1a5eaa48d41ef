#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# whole_game.sh BUILD SOLUTIONS SIM: the twenty cavern replays, one after
# another from the loading screen, make a whole game that reaches the
# ending; the recording of it, played back by grottan-sim on its own, reaches
# the ending with the same score.
set -u
build=$1 sols=$2 sim=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$build/grottan-whole-game" "$build" "$sols" "$work/whole.keys" 2> "$work/drive.txt"
status=$?
cat "$work/drive.txt"
[ $status -eq 0 ] || { echo "the caverns' replays do not make a whole game"; exit 1; }
score=$(sed -n 's/.* score \([0-9]*\).*/\1/p' "$work/drive.txt")
at=$(sed -n 's/.* at retrace \([0-9]*\).*/\1/p' "$work/drive.txt")
"$sim" --dir "$build" --keys "$work/whole.keys" --retraces "$at" --state "$work/state.json" 2>/dev/null
field() { "$(dirname "$0")/../../tools/sim/state_field.py" "$work/state.json" "$1"; }
got=$(field SCORE) level=$(field LEVEL) gamem=$(field GAMEm) lastm=$(field LASTm)
echo "played back to retrace $at: GAMEm $gamem, LASTm $lastm, cavern $level, score $got"
[ "$gamem" = 5 ] && [ "$lastm" = 3 ] && [ "$level" = 19 ] && [ "$got" = "$score" ] ||
    { echo "the recording did not play back to the same ending"; exit 1; }
