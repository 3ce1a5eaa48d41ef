// SPDX-License-Identifier: GPL-3.0-or-later
// The miner on his feet and in the air: keys, walking, turning, walls, the
// jump, landings and the fall that kills, played through the real frame.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "player/player.h"
#include "support/fixture.h"
#include "support/miner_cave.h"

namespace {

// The fixture box (walls all round, the bottom row is wall) with extra cells.
using Cave = FxCave;

// A new game in cavern 0 with the miner at (x, y); the set-up's own step of
// the miner sees `held`.
void Start(const Cave &cave, u16 x, u16 y, u8 d, const std::vector<int> &held = {}) {
    fx_reset();
    fx_plain_cavern(0);
    fx_map_cave(0, cave);
    POBBYsx[0] = x; POBBYsy[0] = y; POBBYsd[0] = d;
    // A key up in the corner keeps the exit shut.
    KEYx[0][0] = 8; KEYy[0][0] = 8; KEYs[0][0] = 1;
    cheat_lives = 3;
    fx_hold(held);
    GAMEm = 0;
    DoGame();
    ASSERT_EQ(GAMEm, 1);
}

const std::vector<int> kO = {GRK_O}, kP = {GRK_P}, kJump = {GRK_SPACE};

}  // namespace

TEST(MinerInput, OneFrameOnLevelGround) {
    struct Case {
        const char *name;
        u8 d;
        std::vector<int> keys;
        int dx, dy;
        u8 want_d, want_m;
    };
    const Case cases[] = {
        {"left while facing right only turns", 0, kO, 0, 0, 1, 0},
        {"left while facing left steps", 1, kO, -2, 0, 1, 0},
        {"right while facing right steps", 0, kP, 2, 0, 0, 0},
        {"right while facing left only turns", 1, kP, 0, 0, 0, 0},
        {"left and right together do nothing", 0, {GRK_O, GRK_P}, 0, 0, 0, 0},
        {"left, right and jump do nothing", 1, {GRK_O, GRK_P, GRK_SPACE}, 0, 0, 1, 0},
        {"jump goes straight up", 0, kJump, 0, -4, 0, 1},
        {"left jump facing right turns and goes straight up", 0, {GRK_O, GRK_SPACE}, 0, -4, 1, 1},
        {"left jump facing left leaps left", 1, {GRK_O, GRK_SPACE}, -2, -4, 1, 2},
        {"right jump facing right leaps right", 0, {GRK_P, GRK_SPACE}, 2, -4, 0, 3},
        {"right jump facing left turns and goes straight up", 1, {GRK_P, GRK_SPACE}, 0, -4, 0, 1},
        {"the rest of the top row is not a direction", 0, {GRK_Q, GRK_T, GRK_I}, 0, 0, 0, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Start(Cave(), 100, 104, t.d);
        fx_frame(t.keys);
        EXPECT_EQ(cPOBBYx, 100 + t.dx);
        EXPECT_EQ(cPOBBYy, 104 + t.dy);
        EXPECT_EQ(cPOBBYd, t.want_d);
        EXPECT_EQ(cPOBBYm, t.want_m);
    }
}

TEST(MinerInput, TurningCostsOneFrameThenSteps) {
    Start(Cave(), 100, 104, 0);
    const u16 want[] = {100, 98, 96, 94};
    for (u16 w : want) {
        fx_frame(kO);
        EXPECT_EQ(cPOBBYx, w);
    }
    fx_frame(kP);   // the turn back costs a frame too
    EXPECT_EQ(cPOBBYx, 94);
    fx_frame(kP);
    EXPECT_EQ(cPOBBYx, 96);
}

TEST(MinerJump, EighteenStepsFromAStandingStart) {
    const u16 want_y[18] = {100, 96, 93, 90, 88, 86, 85, 84, 84, 84, 85, 86, 88, 90, 93, 96, 100, 104};
    struct Case {
        const char *name;
        u8 d;
        std::vector<int> keys;
        int dx;      // sideways pixels per frame
        u8 mid_m;    // state while in the air
    };
    const Case cases[] = {
        {"straight up", 0, kJump, 0, 1},
        {"leap to the right", 0, {GRK_P, GRK_SPACE}, 2, 3},
        {"leap to the left", 1, {GRK_O, GRK_SPACE}, -2, 2},
        {"turning leap goes straight up", 0, {GRK_O, GRK_SPACE}, 0, 1},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Start(Cave(), 100, 104, t.d);
        hl_clear_sound_log();
        for (int i = 0; i < 18; ++i) {
            // Keys held all the way make no difference once in the air.
            fx_frame(t.keys);
            EXPECT_EQ(cPOBBYy, want_y[i]) << "frame " << i + 1;
            EXPECT_EQ(cPOBBYx, 100 + t.dx * (i + 1)) << "frame " << i + 1;
            EXPECT_EQ(cPOBBYm, i < 17 ? t.mid_m : 0) << "frame " << i + 1;
        }
        // The way down already counts towards a fall that may follow.
        EXPECT_EQ(cPOBBYfall, 16);
        // The pitch step climbs to 10 and falls back to 2; a leap clears it
        // after its first step, so it climbs again from 1 and peaks at 9.
        std::vector<long> pitches, want;
        for (const HlSound &s : hl_sound_log())
            if (s.op == "jump") pitches.push_back(s.arg);
        const bool leap = t.mid_m != 1;
        if (leap) want.push_back(16384 + 1500);
        for (int s = 1; s <= (leap ? 9 : 10); ++s) want.push_back(16384 + 1500 * s);
        for (int s = leap ? 8 : 9; s >= (leap ? 1 : 2); --s) want.push_back(16384 + 1500 * s);
        EXPECT_EQ(pitches, want);
    }
}

TEST(MinerJump, LandsOnFloorsOneOrTwoCellsUp) {
    struct Case {
        const char *name;
        int floor_row;   // a floor over both of the miner's columns
        u16 land_y;
        int frames;      // frames until he stands there
    };
    const Case cases[] = {
        {"one cell up, caught on the way down", 14, 96, 17},
        {"two cells up, caught at the top", 13, 88, 14},
        {"three cells up is out of reach", 12, 104, 18},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Cave cave;
        cave.run(4, 5, t.floor_row, '=');
        Start(cave, 32, 104, 0);
        fx_frame(kJump);
        for (int i = 1; i < t.frames; ++i) fx_frame();
        EXPECT_EQ(cPOBBYm, 0);
        EXPECT_EQ(cPOBBYy, t.land_y);
        for (int i = 0; i < 3; ++i) fx_frame();   // and stays there
        EXPECT_EQ(cPOBBYy, t.land_y);
        EXPECT_EQ(cPOBBYm, 0);
        EXPECT_EQ(GAMEm, 1);
    }
}

TEST(MinerJump, WallOverheadStopsTheRise) {
    struct Case {
        const char *name;
        int wall_row;
        u16 top_y;   // the highest the miner gets
    };
    const Case cases[] = {
        {"wall right over the head", 12, 104},
        {"wall two cells up", 11, 96},
        {"a floor overhead is jumped through", -1, 84},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Cave cave;
        if (t.wall_row >= 0)
            cave.run(4, 5, t.wall_row, '#');
        else
            cave.run(4, 5, 11, '=');
        Start(cave, 32, 104, 0);
        u16 top = cPOBBYy;
        fx_frame(kJump);
        for (int i = 0; i < 24; ++i) {
            if (cPOBBYy < top) top = cPOBBYy;
            fx_frame();
        }
        EXPECT_EQ(top, t.top_y);
        EXPECT_EQ(cPOBBYy, 104);   // back on the ground, unhurt
        EXPECT_EQ(cPOBBYm, 0);
        EXPECT_EQ(GAMEm, 1);
    }
}

TEST(MinerWalk, WallsStopHim) {
    struct Case {
        const char *name;
        u8 d;
        std::vector<int> key;
        u16 x0;
        char cell;            // an extra cell in his way ('#' wall, '=' floor), or 0
        int col, row;
        u16 want_x;
    };
    const Case cases[] = {
        {"right-hand wall of the box", 0, kP, 226, 0, 0, 0, 238},
        {"left-hand wall of the box", 1, kO, 20, 0, 0, 0, 8},
        {"wall at head height", 0, kP, 60, '#', 10, 13, 70},
        {"wall at knee height", 0, kP, 60, '#', 10, 14, 70},
        {"wall on his left at head height", 1, kO, 110, '#', 12, 13, 104},
        {"wall above the head lets him pass", 0, kP, 60, '#', 10, 12, 84},
        {"a floor cell does not stop him", 0, kP, 60, '=', 10, 13, 84},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Cave cave;
        if (t.cell) cave.set(t.col, t.row, t.cell);
        Start(cave, t.x0, 104, t.d);
        for (int i = 0; i < 12; ++i) fx_frame(t.key);
        EXPECT_EQ(cPOBBYx, t.want_x);
    }
}

TEST(MinerFall, SurvivableAndFatalDrops) {
    struct Case {
        const char *name;
        bool leap;   // leave the ledge with a running jump instead of walking
        int cells;   // how far below the ledge he comes down
        bool dies;
    };
    const Case cases[] = {
        {"walk off four cells", false, 4, false},
        {"walk off five cells", false, 5, true},
        {"leap off, land two cells lower", true, 2, false},
        {"leap off, land three cells lower", true, 3, true},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Cave cave;
        cave.run(1, 8, 9, '=');                // the ledge
        cave.run(9, 30, 9 + t.cells, '=');     // the floor below it
        const u16 low_y = static_cast<u16>((9 + t.cells) * 8 - 16);
        Start(cave, t.leap ? 56 : 40, 56, 0);
        if (t.leap) fx_frame({GRK_P, GRK_SPACE});
        bool fell = false;
        for (int i = 0; i < 80 && cPOBBYy != low_y; ++i) {
            fx_frame(t.leap ? std::vector<int>{} : kP);
            fell = fell || cPOBBYm == 4;
        }
        EXPECT_TRUE(fell);
        EXPECT_EQ(cPOBBYy, low_y);
        EXPECT_EQ(cPOBBYm, t.dies ? 6 : 0);
        fx_frame();
        EXPECT_EQ(GAMEm, t.dies ? 2 : 1);
    }
}

TEST(MinerFall, DeadlyGroundKillsBeforeHeMoves) {
    // One foot on a deadly block: the ground test kills in the first step.
    Cave cave;
    cave.set(5, 15, 'X');
    Start(cave, 32, 104, 0, kP);
    EXPECT_EQ(cPOBBYx, 32);
    EXPECT_EQ(cPOBBYm, 6);
}

TEST(MinerBounds, LeavingTheCavernReadsAsOpenSpace) {
    // No wall on the left and a hole in the bottom row: he walks off the
    // left edge (x wraps below 0) and drops out of the cavern; every probe
    // out there is background and nothing past the map is touched.
    Cave cave;
    for (int r = 1; r < 15; ++r) cave.set(0, r, '.');
    cave.set(0, 15, '.').set(1, 15, '~').set(2, 15, '.');
    Start(cave, 6, 104, 1);
    u8 map_before[512], crumb_before[512];
    for (int i = 0; i < 4; ++i) fx_frame(kO);
    EXPECT_EQ(cPOBBYx, 65534);   // two pixels left of 0
    for (int i = 0; i < 60; ++i) fx_frame(kO);
    std::memcpy(map_before, cMAP, 512);
    std::memcpy(crumb_before, cCRUMB, 512);
    for (int i = 0; i < 60; ++i) fx_frame(kO);
    EXPECT_EQ(cPOBBYm, 4);       // still falling: nothing down there to land on
    EXPECT_GT(cPOBBYy, 128);
    // A long fall's sound falls in pitch and starts again every twelve steps.
    std::vector<long> pitch;
    for (const HlSound &s : hl_sound_log())
        if (s.op == "jump") pitch.push_back(s.arg);
    ASSERT_GT(pitch.size(), 24u);
    for (size_t i = pitch.size() - 24; i + 1 < pitch.size(); ++i)
        EXPECT_EQ(pitch[i + 1], pitch[i] == 16384 - 11000 ? 16384 : pitch[i] - 1000) << i;
    EXPECT_EQ(0, std::memcmp(map_before, cMAP, 512));
    EXPECT_EQ(0, std::memcmp(crumb_before, cCRUMB, 512));
}

TEST(MinerProbes, BetweenCellRowsTheLowerProbesMatter) {
    // Half-way between cell rows (as in a jump or a fall) the probes at
    // y + 12 (walls at the side) and y + 14 (deadly blocks) reach one row
    // further down than y + 8 does.
    struct Case {
        const char *name;
        char cell;
        int col, row;
        u16 y;
        int op;        // 0 kill test, 1 step left, 2 step right (from x 40: columns 5 and 6)
        int want;      // kill test result, or the x after the step
    };
    const Case cases[] = {
        {"deadly block at the bottom of the body", 'x', 5, 13, 92, 0, 1},
        {"deadly block just below the body", 'x', 5, 14, 92, 0, 0},
        {"deadly block at the head", 'X', 6, 11, 92, 0, 1},
        {"deadly block just above the head", 'X', 5, 10, 88, 0, 0},
        {"wall at the right knee", '#', 6, 14, 100, 2, 40},
        {"wall just below the knee", '#', 6, 14, 92, 2, 42},
        {"wall at the left knee", '#', 4, 14, 100, 1, 40},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Cave cave;
        cave.set(t.col, t.row, t.cell);
        Start(cave, 40, 104, t.op == 2 ? 0 : 1);
        cPOBBYx = 40;
        cPOBBYy = t.y;
        if (t.op == 0) {
            EXPECT_EQ(CheckPobbyKillBlock() != 0, t.want != 0);
        } else {
            t.op == 1 ? DoPobbyLeft() : DoPobbyRight();
            EXPECT_EQ(cPOBBYx, t.want);
        }
    }
}
