// SPDX-License-Identifier: GPL-3.0-or-later
// Small worlds for tests: clean tables, a cavern drawn from characters, and
// data files on disk for runs of the whole program.
#pragma once
#include <string>
#include "data/types.h"

// Everything back to program start: tables and graphics zero, the headless
// back end reset and its 320 x 240 display open, LEVEL 0.
void fx_reset();

// Fills map entry `level` from 16 strings of 32 characters:
//   '.' or ' ' empty, '=' floor, '-' second floor, '#' wall, '~' crumbling,
//   'x' deadly 1, 'X' deadly 2, '>' conveyor.
// Every other field of the cavern is left as it is.
void fx_map(int level, const char *const rows[16]);

// A playable fixture cavern in `level`: a closed box of walls with a floor at
// row 15, the miner at (32, 96) facing right, no keys, switches or guardians
// (all slots 65535), plenty of air, colours chosen so that background,
// blocks and sprites differ.
void fx_plain_cavern(int level);

// A scratch directory with every graphics file, the palette and a level
// set (the current tables, serialised) at their exact sizes; returns its path.
std::string fx_data_dir();

// The current tables serialised in the level-set file format.
std::string fx_level_bytes();

// Runs the frame of play n times through the real game loop (GAMEm 1).
void fx_play_frames(int n);

// n passes of the mode loop in a game: the game's step, then the key sample.
void fx_pass(int n = 1);
// fx_reset, then the fixture cavern with its one key out of reach (the exit
// stays shut) and the miner in the middle of the floor; a game set up and
// one frame played. False when the game did not get into play.
bool fx_start_game();
