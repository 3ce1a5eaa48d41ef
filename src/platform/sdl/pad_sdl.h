// SPDX-License-Identifier: GPL-3.0-or-later
// Gamepads through SDL's game controller layer, and nothing else of SDL: no
// window, no sound, no signal handlers. Only the files in this directory
// include <SDL.h>.
//
// Every pad SDL has a controller mapping for plays: SDL's own database of
// common pads, then the player's mapping file, then SDL_GAMECONTROLLERCONFIG,
// each overriding the one before. Pads plugged in while the game runs are
// taken up, and pads pulled out let go, at the next read.
#pragma once
#include <cstdio>
#include "platform/keybind.h"

// Starts the controller layer. `mapping_file` holds mappings in SDL's own
// format, one pad a line; a missing one is silent, an unreadable one and a
// joystick without any mapping give one line each on `warn` (may be null).
// False when SDL cannot start the layer: the keys alone play.
bool sdlpad_init(const char *mapping_file, std::FILE *warn);
void sdlpad_shutdown();
// Takes up and lets go of the pads plugged in and pulled out since the last
// call, then reads every pad: up to `max` into `out`; returns how many.
int sdlpad_read(PadState *out, int max);
// Pads open now.
int sdlpad_count();
