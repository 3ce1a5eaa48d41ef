// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture caverns for the miner's tests: a walled box drawn in characters
// (the letters of fx_map), keys held frame by frame.
#pragma once
#include <vector>

struct FxCave {
    char rows[16][33];
    FxCave();   // walls all round, the bottom row is wall
    FxCave &set(int col, int row, char ch);
    FxCave &run(int col0, int col1, int row, char ch);
};

// The map of cavern `level` from a fixture cavern.
void fx_map_cave(int level, const FxCave &cave);
// Exactly these physical keys are held from now on.
void fx_hold(const std::vector<int> &keys);
// One pass of the game with these keys held.
void fx_frame(const std::vector<int> &keys = {});
