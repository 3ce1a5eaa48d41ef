#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The built package as a player gets it: unpacked, its desktop entry,
# metainfo and icons checked, and the game run from it under Xvfb, where
# its window must call itself Grottan and show the miner as its icon, and
# its settings go to ~/.config/grottan, nothing being written inside the
# package's tree.
#   tests/package/check_package.sh grottan_VERSION_ARCH.deb
set -eu
deb=$(readlink -f "$1")
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

root=$work/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/games/grottan" ] || fail "no launcher /usr/games/grottan"
[ -x "$root/usr/lib/games/grottan/grottan" ] || fail "no program in /usr/lib/games/grottan"
# The libraries the program loads itself (named in it by their SONAME) are
# dependencies of the package, as the linked ones are.
depends=$(dpkg-deb -f "$deb" Depends)
for so in $(strings -a "$root/usr/lib/games/grottan/grottan" | grep -E '^lib(fluidsynth|SDL2)[-A-Za-z0-9.]*\.so\.[0-9]+$' | sort -u); do
    pkg=$(dpkg -S "*/$so" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$pkg" ] || fail "no installed package has $so"
    printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/ *(.*//; s/^ *//' | grep -qx "$pkg" ||
        fail "the program loads $so but the package does not depend on $pkg"
done
[ -n "${so:-}" ] || fail "the program names no synthesiser or pad library to load"
desktop-file-validate "$root/usr/share/applications/grottan.desktop" || fail "desktop entry"
grep -qx 'StartupWMClass=Grottan' "$root/usr/share/applications/grottan.desktop" || fail "no StartupWMClass"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null || fail "metainfo"
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/grottan.png
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "icon $icon is not $size px"
done

# The game from the unpacked tree, a fresh home, no XDG_CONFIG_HOME.
find "$root" | sort > "$work/tree.before"
mkdir "$work/home"
display=:$(( ($$ % 400) + 500 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$work" && env -u XDG_CONFIG_HOME HOME="$work/home" DISPLAY="$display" SDL_AUDIODRIVER=dummy \
     "$root/usr/games/grottan" >"$work/out" 2>&1) &
game=$!
window=$(DISPLAY=$display timeout 20 xdotool search --sync --class Grottan | head -n 1) || fail "no window of class Grottan"
class=$(DISPLAY=$display xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "grottan", "Grottan"' ] || fail "window class: $class"
title=$(DISPLAY=$display xprop -id "$window" WM_NAME)
[ "$title" = 'WM_NAME(STRING) = "Grottan"' ] || fail "window title: $title"
DISPLAY=$display xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (48 x 48)' || fail "no 48 px window icon"
sleep 1
DISPLAY=$display xdotool keydown F10 sleep 0.2 keyup F10
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && { kill "$game"; fail "the game did not quit on F10"; }
wait "$game" || fail "the game ended with status $?: $(cat "$work/out")"
settings=$work/home/.config/grottan/gr-conf.cfg
[ "$(stat -c %s "$settings" 2>/dev/null)" = 8 ] || fail "no 8-byte settings file in ~/.config/grottan"
find "$root" | sort > "$work/tree.after"
cmp -s "$work/tree.before" "$work/tree.after" || fail "written inside the package: $(comm -13 "$work/tree.before" "$work/tree.after")"
echo "check_package: $(basename "$deb") is fine"
