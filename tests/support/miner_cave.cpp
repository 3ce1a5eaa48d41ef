// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/miner_cave.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/fixture.h"

// Draws a cavern as 16 text rows, closed by walls from the start, which set and run then edit in
// chained calls before fx_map_cave copies it to the game's map. The key helpers sample before the
// game steps, so a frame sees its own keys.
FxCave::FxCave() {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 32; ++c) rows[r][c] = (r == 0 || r == 15 || c == 0 || c == 31) ? '#' : '.';
    for (auto &r : rows) r[32] = 0;
}

FxCave &FxCave::set(int col, int row, char ch) {
    rows[row][col] = ch;
    return *this;
}

// Both end columns are included.
FxCave &FxCave::run(int col0, int col1, int row, char ch) {
    for (int c = col0; c <= col1; ++c) rows[row][c] = ch;
    return *this;
}

void fx_map_cave(int level, const FxCave &cave) {
    const char *rows[16];
    for (int r = 0; r < 16; ++r) rows[r] = cave.rows[r];
    fx_map(level, rows);
}

void fx_hold(const std::vector<int> &keys) {
    // Releasing everything first keeps keys from an earlier frame from lingering.
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
    gr_keyb_update();
}

void fx_frame(const std::vector<int> &keys) {
    fx_hold(keys);
    DoGame();
}
