#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# `make install` into a scratch DESTDIR for two prefixes, the layout
# checked, the installed game started headless-free by its launcher to see
# it find its data; then scripts/uninstall.sh leaves nothing of it behind
# and prints nothing.
#   tests/package/install_roundtrip.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_roundtrip: $*" >&2; exit 1; }

for case in "/usr/local games" "/home/someone/.local bin"; do
    set -- $case
    prefix=$1 launcher=$2
    dest=$work/dest
    mkdir -p "$dest$prefix/share/applications"
    touch "$dest$prefix/share/applications/other.desktop"   # someone else's
    DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >/dev/null
    for f in "$launcher/grottan" lib/games/grottan/grottan share/games/grottan/set0.lev \
             share/games/grottan/gfxdata/palmain share/man/man6/grottan.6 \
             share/applications/grottan.desktop share/icons/hicolor/256x256/apps/grottan.png; do
        [ -e "$dest$prefix/$f" ] || fail "$prefix: $f not installed"
    done
    # The launcher reaches the program, which finds its data from its own
    # directory: -v needs neither a display nor data, a bad -f needs data.
    "$dest$prefix/$launcher/grottan" -v | grep -q '^Grottan BeOS' || fail "$prefix: the launcher does not start the game"
    out=$(cd / && "$dest$prefix/$launcher/grottan" -f missing.lev 2>&1) && fail "$prefix: a missing level set was loaded"
    [ "$out" = "Could not load missing.lev" ] || fail "$prefix: $out"

    said=$("$src/scripts/uninstall.sh" "$build" "$prefix" "$dest" 2>&1) || fail "$prefix: uninstall failed: $said"
    [ -z "$said" ] || fail "$prefix: uninstall said: $said"
    left=$(cd "$dest" && find . ! -type d ! -name other.desktop; find . -type d -name 'grottan*')
    [ -z "$left" ] || fail "$prefix: left behind: $left"
    [ -e "$dest$prefix/share/applications/other.desktop" ] || fail "$prefix: removed another package's file"
    rm -rf "$dest"
done
echo "install_roundtrip: fine"
