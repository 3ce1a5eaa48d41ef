#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# report.sh SIM BUILD DIR: one line per solution replay in DIR.
for keys in "$3"/[0-9][0-9].keys; do
    nn=$(basename "$keys" .keys)
    "$3/check.sh" "$1" "$2" "$(expr "$nn" + 0)" "$keys"
done
