#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_layers.sh SRC: the layers of the game's source, lowest first, and who
# may include whom. A file includes headers of its own directory and of the
# layers below it, never of one above; only platform/allegro includes
# Allegro and only platform/sdl (the gamepads) includes SDL. Prints every include that breaks this and exits 1, else says how
# many files it read.
#
#   platform < data < render < player, guardians < flow < frontend < shell
#
# The cavern editor (editor/) is a program of its own on top of them all.
#
# Allowed on top of that:
#   data/types.h from every layer: the integer types everything shares.
#   flow/game.h from data, render, player and guardians: it declares the
#     game's state bytes (GAMEm, LEVEL, SCORE, the lives...) through which
#     the layers hand over to each other, and DoDeath and StartEnding, which
#     the miner's steps call.
#   platform/keybind.cpp -> flow/game.h: a lost focus pauses only a game in
#     play.
#   frontend/loading.cpp -> shell/shell.h: the loading screen shows VERSION.
set -u
src=${1:?usage: check_layers.sh SRC}
cd "$src" || exit 2
files=$(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)
[ -n "$files" ] || { echo "no source files under $src"; exit 2; }
echo "$files" | while read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"][^>"]*[>"]\).*/\1/p' "$file" |
        sed "s|^|$file |"
done | awk -v files="$(echo "$files" | wc -l)" '
function rank(d) {
    if (d == "platform") return 0
    if (d == "data") return 1
    if (d == "render") return 2
    if (d == "player" || d == "guardians") return 3
    if (d == "flow") return 4
    if (d == "frontend") return 5
    if (d == "shell") return 6
    if (d == "editor") return 7
    return -1
}
{
    file = $1; inc = $2
    split(file, f, "/"); layer = f[1]
    if (inc == "<allegro.h>") {
        if (file !~ /^platform\/allegro\//) bad(file, inc, "only platform/allegro talks to Allegro")
        next
    }
    if (inc ~ /^<SDL[^>]*>$/ || inc ~ /^<SDL2\//) {
        if (file !~ /^platform\/sdl\//) bad(file, inc, "only platform/sdl talks to SDL")
        next
    }
    if (inc !~ /^"[a-z]+\//) next
    header = substr(inc, 2, length(inc) - 2)
    split(header, h, "/"); to = h[1]
    if (rank(to) < 0 || to == layer) next
    if (rank(layer) < 0) { bad(file, inc, "the file is in no layer"); next }
    if (rank(to) < rank(layer)) next
    if (header == "data/types.h") next
    if (header == "flow/game.h" && rank(layer) >= 1 && rank(layer) <= 3) next
    if (file == "platform/keybind.cpp" && header == "flow/game.h") next
    if (file == "frontend/loading.cpp" && header == "shell/shell.h") next
    bad(file, inc, rank(to) == rank(layer) ? layer " and " to " stand side by side" : layer " is below " to)
}
function bad(file, inc, why) {
    printf "%s includes %s: %s\n", file, inc, why
    errors++
}
END {
    if (errors) exit 1
    printf "the layers hold in %d files\n", files
}'
