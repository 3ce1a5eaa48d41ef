#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# layers_test.sh SRC: the game's source keeps its layers, and the check
# tells a wrong include from an allowed one in a one-file tree made for each.
set -u
check="$(dirname "$0")/check_layers.sh"
failed=0
"$check" "$1" || { echo "the game's source breaks its layers"; failed=1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# file | what it includes | whether the check lets it pass
while IFS='|' read -r file include verdict; do
    rm -rf "$work/src"
    mkdir -p "$work/src/$(dirname "$file")"
    printf '#include %s\n' "$include" >"$work/src/$file"
    out=$("$check" "$work/src")
    status=$?
    case "$verdict:$status" in
    ok:0) ;;
    bad:1) case "$out" in *"$file includes $include"*) ;; *)
        echo "$file including $include: reported as \"$out\""; failed=1 ;; esac ;;
    *) echo "$file including $include: expected $verdict, the check said (status $status) $out"; failed=1 ;;
    esac
done <<'CASES'
platform/allegro/display.cpp|"shell/shell.h"|bad
platform/volume.cpp|"render/render.h"|bad
platform/keyboard.cpp|"flow/game.h"|bad
render/text.cpp|"frontend/frontend.h"|bad
player/movement.cpp|"guardians/guardians.h"|bad
frontend/title.cpp|"shell/shell.h"|bad
flow/game.cpp|<allegro.h>|bad
platform/keybind.cpp|<SDL.h>|bad
platform/allegro/keyboard.cpp|<SDL2/SDL_gamecontroller.h>|bad
platform/sdl/pad_sdl.cpp|<SDL.h>|ok
platform/allegro/keyboard.cpp|"platform/sdl/pad_sdl.h"|ok
platform/volume.h|"data/types.h"|ok
platform/allegro/sound.cpp|<allegro.h>|ok
render/panel.cpp|"flow/game.h"|ok
shell/main.cpp|"frontend/frontend.h"|ok
CASES
exit $failed
