#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What a player reads about the keys says what the game does: the music keys
# have no latch and switch the tune once in every frame they are held, so a
# tap is the way to switch.
#   check_keys.sh SOURCE_DIR
src=${1:-.}
fail=0
says() {   # file, what it must say, pattern over the file as one line
    if ! tr '\n' ' ' < "$src/$1" | grep -Eqi -- "$3"; then
        echo "$1 does not say $2"
        fail=1
    fi
}
says README.md "in its key table that the music keys switch once a frame while held, so tap them" \
    '\| H, J, K or L \|[^|]*once in every frame[^|]*tap'
says docs/grottan.6 "under KEYS that the music keys switch once a frame while held, so tap them" \
    '\.SH KEYS.*H to L switch the tune[^.]*once in every frame[^.]*tap'
exit $fail
