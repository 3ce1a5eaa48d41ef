#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# install_check.sh BUILD: `cmake --install` puts the editor beside the game,
# a launcher for it on PATH and its manual page in section 6; the launcher
# starts the installed editor, which finds the game's data where it was
# installed (without a display it gets as far as opening the window).
set -u
build=$1
dest=$(mktemp -d) || exit 1
trap 'rm -rf "$dest"' EXIT
cmake --install "$build" --prefix "$dest" >/dev/null || { echo "cmake --install failed"; exit 1; }
lib=$(dirname "$(find "$dest" -path '*/grottan/grottan' -type f | head -n 1)")
[ -n "$lib" ] && [ -x "$lib/grottan" ] || { echo "the game is not installed"; exit 1; }
for f in grottan-edit grottan-solve grottan-sim; do
    [ -x "$lib/$f" ] || { echo "$f is not beside the game in $lib"; exit 1; }
done
[ -f "$dest/share/man/man6/grottan-edit.6" ] || { echo "no manual page grottan-edit.6 in section 6"; exit 1; }
out=$("$dest/bin/grottan-edit" --version) || { echo "the launcher did not start the editor"; exit 1; }
case $out in
    "grottan-edit "*) ;;
    *) echo "the launcher printed '$out'"; exit 1 ;;
esac
said=$(cd / && env -u DISPLAY "$dest/bin/grottan-edit" 2>&1)
case $said in
    *"no display"*) echo "installed: $out, finds its data" ;;
    *) echo "the installed editor did not reach the window: $said"; exit 1 ;;
esac
