// SPDX-License-Identifier: GPL-3.0-or-later
// One cavern drawn into the headless bitmap as the first frame of play
// shows it.
#pragma once

// Loads every graphics file and the palette from dir/gfxdata/; a missing
// file prints "Could not load <path>" and exits with -1.
void rf_load_graphics(const char *dir);
// Reads a level-set file into the level tables; false if it cannot be read.
bool rf_load_levels(const char *path);
// Opens the headless 320 x 240 display.
void rf_open_display();
// Draws cavern `level` (0 to 19) with the miner and the guardians at their
// start positions and a fresh status panel.
void rf_draw_cavern(int level);
