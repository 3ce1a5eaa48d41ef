#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes every golden trace of goldens.txt anew from the built game and data:
#   tests/golden/regen.sh BUILD_DIR
# Run it only when a change alters the game's behaviour on purpose, look at
# what changed (git diff --stat tests/golden) and say why in the commit.
set -eu
build=$(cd "${1:?usage: regen.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
grep -v '^[[:space:]]*#' goldens.txt | grep -v '^[[:space:]]*$' | while read -r name args; do
    # shellcheck disable=SC2086  # the arguments are split on purpose
    "$build/grottan-sim" --dir "$build" $args --hashes "$name.golden.new" 2>"$name.err" || {
        status=$?
        cat "$name.err" >&2
        rm -f "$name.golden.new" "$name.err"
        echo "regen.sh: $name failed (status $status)" >&2
        exit 1
    }
    { echo "# $name: grottan-sim $args"; cat "$name.golden.new"; } >"$name.golden"
    rm -f "$name.golden.new" "$name.err"
    echo "$name: $(grep -vc "^#" "$name.golden") lines"
done
