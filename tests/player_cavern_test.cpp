// SPDX-License-Identifier: GPL-3.0-or-later
// What the miner touches: deadly blocks, keys, crumbling floors, the exit
// and switches, played through the real frame.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "player/player.h"
#include "support/fixture.h"
#include "support/miner_cave.h"

namespace {

using Cave = FxCave;

// The tables of cavern `level` for a fixture: no keys unless `shut`, which
// puts one out of reach so that the exit stays closed.
void Prepare(const Cave &cave, u16 x, u16 y, bool shut, int level = 0) {
    fx_reset();
    fx_plain_cavern(level);
    fx_map_cave(level, cave);
    POBBYsx[level] = x; POBBYsy[level] = y; POBBYsd[level] = 0;
    if (shut) { KEYx[level][4] = 8; KEYy[level][4] = 8; KEYs[level][4] = 1; }
    cheat_lives = 3;
}

void Begin() {
    GAMEm = 0;
    DoGame();
    ASSERT_EQ(GAMEm, 1);
}

int Count(const char *op) {
    int n = 0;
    for (const HlSound &s : hl_sound_log()) n += s.op == op;
    return n;
}

}  // namespace

TEST(DeadlyBlock, TouchKillsFromEverySide) {
    // The miner stands at (32, 104): columns 4 and 5, rows 13 and 14, feet on row 15.
    struct Case {
        const char *name;
        char block;
        int col, row;
        std::vector<int> keys;   // pressed in the first frame
        bool keep;               // and held on after it
        int frames;
        bool dies;
    };
    const Case cases[] = {
        {"beside the head", 'x', 5, 13, {}, false, 1, true},
        {"at the waist", 'X', 4, 14, {}, false, 1, true},
        {"under a foot", 'X', 5, 15, {}, false, 1, true},
        {"a cell to the right", 'x', 6, 13, {}, false, 3, false},
        {"a cell above the head", 'x', 4, 12, {}, false, 3, false},
        {"passed in the air", 'X', 4, 11, {GRK_SPACE}, false, 4, true},
        {"a jump that does not reach it", 'X', 4, 9, {GRK_SPACE}, false, 20, false},
        {"walked into", 'x', 8, 14, {GRK_P}, true, 16, true},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Cave cave;
        cave.set(t.col, t.row, t.block);
        Prepare(cave, 32, 104, true);
        Begin();
        for (int i = 0; i < t.frames && GAMEm == 1; ++i)
            fx_frame(i == 0 || t.keep ? t.keys : std::vector<int>{});
        EXPECT_EQ(GAMEm, t.dies ? 2 : 1);
    }
}

TEST(Keys, PickUpBoxIsTenByEighteen) {
    // The miner at (32, 104) picks up a key whose 8 x 8 square reaches
    // into [32, 41] x [104, 121].
    struct Case {
        const char *name;
        u16 kx, ky;
        bool taken;
    };
    const Case cases[] = {
        {"square on his corner", 32, 104, true},
        {"left edge at the box's right edge", 41, 104, true},
        {"just past the right edge", 42, 104, false},
        {"right edge on the box's left edge", 25, 104, true},
        {"just left of the box", 24, 104, false},
        {"bottom edge on the box's top", 32, 97, true},
        {"just above the box", 32, 96, false},
        {"top edge on the box's bottom", 32, 121, true},
        {"just below the box", 32, 122, false},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Prepare(Cave(), 32, 104, true);
        KEYx[0][0] = t.kx; KEYy[0][0] = t.ky; KEYs[0][0] = 1;
        Begin();   // the set-up's step of the miner already looks for keys
        EXPECT_EQ(SCORE, t.taken ? 100u : 0u);
        EXPECT_EQ(cKEYs[0], t.taken ? 0 : 1);
        EXPECT_EQ(Count("pick"), t.taken ? 1 : 0);
    }
}

TEST(Keys, TwoKeysAtOnce) {
    struct Case {
        const char *name;
        u16 bx, by;          // the second key; the first lies at the miner's corner
        u32 score_setup, score_next;
        int picks;
    };
    const Case cases[] = {
        // Once one key is taken the rest are tried by their top-left corner only.
        {"both by their top-left corners: one sound", 40, 112, 200, 200, 1},
        {"second by another corner waits a frame", 26, 112, 100, 200, 2},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Prepare(Cave(), 32, 104, true);
        KEYx[0][0] = 32; KEYy[0][0] = 104; KEYs[0][0] = 1;
        KEYx[0][1] = t.bx; KEYy[0][1] = t.by; KEYs[0][1] = 1;
        Begin();
        EXPECT_EQ(SCORE, t.score_setup);
        fx_frame();
        EXPECT_EQ(SCORE, t.score_next);
        EXPECT_EQ(Count("pick"), t.picks);
    }
}

TEST(CrumblingFloor, SinksRowByRowAndGivesWay) {
    // Both feet on crumbling cells (columns 4 and 5 of row 13); each row of
    // the block graphic is coloured by its number so the sinking shows.
    Cave cave;
    cave.set(4, 13, '~').set(5, 13, '~');
    Prepare(cave, 32, 88, true);
    const int gfx = CRUMBgfx[0], ink = CRUMBink[0], paper = BGpaper[0];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) GFXblocks[gfx * 64 + r * 8 + c] = static_cast<u8>(r + 1);
    Begin();   // the set-up's step wears the first row away
    const int left = 13 * 32 + 4, right = left + 1;
    EXPECT_EQ(cCRUMB[left], 0x80 | 7);

    for (int k = 1; k <= 8; ++k) {
        fx_frame();
        SCOPED_TRACE(k);
        // Drawn at the start of frame k: 8 - k rows of block left, at the bottom.
        const int n = 8 - k;
        for (int rr = 0; rr < 8; ++rr) {
            const int want = rr < 8 - n ? paper : ((rr - (8 - n)) + 1 + 16 * ink) & 0xFF;
            EXPECT_EQ(gr_gfx_getpixel(32, 104 + rr), want) << "row " << rr;
            EXPECT_EQ(gr_gfx_getpixel(47, 104 + rr), want) << "row " << rr;
        }
        if (k < 7) {
            EXPECT_EQ(cCRUMB[left] & 0x1F, 7 - k);
            EXPECT_EQ(cMAP[left], CELL_CRUMB);
            EXPECT_EQ(cPOBBYm, 0);
        }
        if (k == 7) {   // the eighth step in all: both cells are gone
            EXPECT_EQ(cCRUMB[left], 0x80);
            EXPECT_EQ(cMAP[left], CELL_EMPTY);
            EXPECT_EQ(cMAP[right], CELL_EMPTY);
            EXPECT_EQ(cPOBBYm, 0);
        }
        if (k == 8) {
            EXPECT_EQ(cPOBBYm, 4);            // and he drops through
            EXPECT_EQ(cCRUMB[left], 0x40);    // drawn as paper once more
        }
        EXPECT_EQ(cCRUMB[left], cCRUMB[right]);
    }
    fx_frame();
    EXPECT_EQ(cCRUMB[left], 0);
}

TEST(CrumblingFloor, OnlyStandingWearsItAway) {
    // One foot on a crumbling cell, the other on floor. A jump wears away
    // the row of its take-off frame and none while in the air.
    Cave cave;
    cave.set(4, 13, '~').set(5, 13, '=');
    Prepare(cave, 32, 88, true);
    Begin();
    const int cell = 13 * 32 + 4;
    EXPECT_EQ(cCRUMB[cell] & 0x1F, 7);
    fx_frame({GRK_SPACE});
    for (int i = 1; i < 18; ++i) fx_frame();
    EXPECT_EQ(cPOBBYy, 88);
    EXPECT_EQ(cCRUMB[cell] & 0x1F, 6);
    for (int i = 0; i < 6; ++i) fx_frame();
    EXPECT_EQ(cMAP[cell], CELL_EMPTY);
    fx_frame();
    EXPECT_EQ(cPOBBYm, 0);   // the other foot still holds him
    EXPECT_EQ(cPOBBYy, 88);
}

TEST(Exit, EntryBounds) {
    // The miner stands at (32, 104); the open exit is placed around him. He is
    // in when exit x - 4 <= 32 <= exit x + 11 and exit y - 8 <= 104 <= exit y + 7.
    struct Case {
        const char *name;
        u16 ex, ey;
        bool enters;
    };
    const Case cases[] = {
        {"four left of the exit", 36, 104, true},
        {"five left of the exit", 37, 104, false},
        {"eleven right of it", 21, 104, true},
        {"twelve right of it", 20, 104, false},
        {"seven below its top", 32, 97, true},
        {"eight below its top", 32, 96, false},
        {"eight above its top", 32, 112, true},
        {"nine above its top", 32, 113, false},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Prepare(Cave(), 32, 104, false);
        EXITx[0] = t.ex; EXITy[0] = t.ey;
        Begin();
        fx_frame();
        EXPECT_EQ(cEXITm, 1);
        EXPECT_EQ(GAMEm, t.enters ? 3 : 1);
    }
}

TEST(Exit, OpensTheFrameAfterTheLastKey) {
    Prepare(Cave(), 32, 104, false);
    KEYx[0][0] = 64; KEYy[0][0] = 104; KEYs[0][0] = 1;
    EXITx[0] = 60; EXITy[0] = 104;   // he is inside it when he reaches the key
    Begin();
    for (int i = 0; i < 30 && SCORE == 0; ++i) fx_frame({GRK_P});
    ASSERT_EQ(SCORE, 100u);
    EXPECT_EQ(cEXITm, 0);
    EXPECT_EQ(GAMEm, 1);
    fx_frame({GRK_P});
    EXPECT_EQ(cEXITm, 1);
    EXPECT_EQ(GAMEm, 3);
}

TEST(Exit, DyingInTheOpenExitCompletesTheCavern) {
    Cave cave;
    cave.set(5, 13, 'x');   // beside his head
    Prepare(cave, 32, 104, false);
    EXITx[0] = 32; EXITy[0] = 104;
    Begin();
    fx_frame();
    EXPECT_EQ(GAMEm, 3);
    DoGame();   // the cavern is completed, no life lost
    EXPECT_EQ(LEVEL, 1);
    EXPECT_EQ(LIVES, 3);
    EXPECT_EQ(GAMEm, 1);
}

TEST(Exit, LastCavernLeadsToTheEndingUnlessCheating) {
    struct Case {
        const char *name;
        u8 cheat;
        u8 want_gamem;
    };
    const Case cases[] = {
        {"without cheat mode: the ending", 0, 5},
        {"in cheat mode: an ordinary completion", 1, 3},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Prepare(Cave(), 32, 104, false, 19);
        EXITx[19] = 32; EXITy[19] = 104;
        LEVEL = 19;
        CHEAT = t.cheat;
        CopyLevelInfo();
        DrawLevel();
        GAMEm = 1;
        LASTm = 9; LASTc = 9; LASTp = 9; TEXTm = 9; TEXTink = 9;
        DoGame();
        EXPECT_EQ(GAMEm, t.want_gamem);
        if (t.want_gamem == 5) {
            EXPECT_EQ(LASTm, 0);
            EXPECT_EQ(LASTc, 0);
            EXPECT_EQ(LASTp, 0);
            EXPECT_EQ(TEXTm, 0);
            EXPECT_EQ(TEXTink, 7);
        }
    }
}

TEST(Switches, ThrownWhenTheyOverlapHisBody) {
    // The miner's body at (32, 104) is [32, 39] x [104, 119].
    struct Case {
        const char *name;
        u16 sx, sy;
        u8 state, want;
    };
    const Case cases[] = {
        {"overlapping his left edge", 25, 104, 1, 2},
        {"just left of him", 24, 104, 1, 1},
        {"overlapping his right edge", 39, 104, 1, 2},
        {"just right of him", 40, 104, 1, 1},
        {"overlapping his head", 32, 97, 1, 2},
        {"just above him", 32, 96, 1, 1},
        {"at his feet", 32, 119, 1, 2},
        {"just below him", 32, 120, 1, 1},
        {"no switch in the slot", 32, 104, 0, 0},
        {"already thrown", 32, 104, 2, 2},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Prepare(Cave(), 32, 104, true);
        SWITCHx[0][1] = t.sx; SWITCHy[0][1] = t.sy; SWITCHs[0][1] = t.state;
        Begin();
        fx_frame();
        EXPECT_EQ(cSWITCHs[1], t.want);
    }
}

TEST(Exit, PulsesInPlayOnceOpen) {
    // One bright pixel in the portal: open, it is dimmed by a phase that
    // steps every frame and comes back after sixteen.
    Prepare(Cave(), 32, 104, false);
    EXITx[0] = 160; EXITy[0] = 104; EXITgfx[0] = 2;
    GFXexit[2 * 256] = 0x37;
    Begin();
    std::vector<int> seen;
    for (int i = 0; i < 32; ++i) {
        fx_frame();
        seen.push_back(gr_gfx_getpixel(160, 104));
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(seen[i], seen[i + 16]) << i;
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0x37), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0x30), seen.end());
}
