#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check.sh SIM BUILD CAVERN KEYS: the replay completes the cavern with at
# least a tenth of its air left. Prints the air used and the score.
set -u
sim=$1 build=$2 cavern=$3 keys=$4
state=$(mktemp) || exit 1
trap 'rm -f "$state"' EXIT
"$sim" --dir "$build" --cavern "$cavern" --keys "$keys" --until completed,dead --frames 20000 --state "$state" \
    2>/dev/null
field() { "$(dirname "$0")/../../tools/sim/state_field.py" "$state" "$1"; }
stop=$(field stop)
air_end=$(field cAIR)
score=$(field SCORE)
# The air counter starts at AIR + 31 (AIR is byte 621 of the cavern's
# record) and the miner suffocates at 33: that is the cavern's full air.
air=$(od -An -tu1 -j $((cavern * 746 + 621)) -N1 "$build/set0.lev" | tr -d ' ')
if [ "$stop" != completed ]; then
    echo "cavern $cavern: the replay stopped with '$stop', not at the exit"
    exit 1
fi
full=$((air - 2)) left=$((air_end - 33))
used=$((full - left))
echo "cavern $cavern: completed, air used $used of $full ($(( (used * 100 + full / 2) / full ))%), score $score"
if [ $((left * 10)) -lt "$full" ]; then
    echo "cavern $cavern: less than a tenth of the air was left"
    exit 1
fi
