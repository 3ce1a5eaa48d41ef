#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what `make install` puts under PREFIX (and DESTDIR): the list is
# made by installing into a scratch directory, so it holds whatever the last
# install was. The game's own directories (named grottan, and what is below
# them) go too; shared ones such as share/applications stay.
#   scripts/uninstall.sh BUILD_DIR PREFIX [DESTDIR]
set -eu
build=$1 prefix=$2 destdir=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$scratch" && find . ! -type d | sed 's|^\.||') | while read -r f; do
    rm -f "$destdir$f"
done
(cd "$scratch" && find . -depth -type d -path '*/grottan*' | sed 's|^\.||') | while read -r d; do
    rmdir "$destdir$d" 2>/dev/null || true
done
