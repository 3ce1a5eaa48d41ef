// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the fuzz targets: a fresh headless world for every input.
#pragma once
#include <cstddef>
#include <cstdint>

// Loads the real graphics once (from $GROTTAN_DATA, if set) and keeps them.
void fz_load_graphics_once();
// Headless display open, game-state bytes at their start values.
void fz_fresh_world();
// Plays up to `frames` passes of the game's state machine, taking one key
// byte per pass from `keys` (bits: left, right, jump, pause, music, esc).
void fz_play(const uint8_t *keys, size_t nkeys, int frames);
