// SPDX-License-Identifier: GPL-3.0-or-later
// The lair guardian, the ape caverns' hole and ape, and the skylabs.
#include <gtest/gtest.h>
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "support/fixture.h"

namespace {

const int PAPER_COLOUR = 0;
const int SCENERY = 200;

// A plain cavern as `level`, the play area painted with scenery, and every
// frame of the hazard graphics filled with its own number plus one.
void MakeCavern(int level) {
    fx_reset();
    fx_plain_cavern(level);
    LEVEL = static_cast<u8>(level);
    CopyLevelInfo();
    for (int n = 0; n < 2; ++n) std::memset(GFXgorble + n * 256, n + 1, 256);
    for (int n = 0; n < 4; ++n) std::memset(GFXkong + n * 256, n + 1, 256);
    for (int n = 0; n < 8; ++n) std::memset(GFXsky + n * 256, n + 1, 256);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) gr_gfx_putpixel(x, y, SCENERY);
}

bool Marked(int x, int y) { return cPOBBYcol[y * 256 + x] != 0; }

bool BoxIs(int x0, int y0, int w, int h, int colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (gr_gfx_getpixel(x, y) != colour) return false;
    return true;
}

}  // namespace

TEST(LairGuardian, PatrolsItsColumnPausingAtEachEnd) {
    MakeCavern(4);
    struct { int calls; u16 y; u8 d; } marks[] = {
        {1, 2, 0}, {86, 87, 0}, {87, 87, 1}, {88, 86, 1}, {173, 1, 1}, {174, 1, 0}, {175, 2, 0},
    };
    int done = 0;
    for (auto m : marks) {
        while (done < m.calls) { DoGorble(); ++done; }
        SCOPED_TRACE(m.calls);
        EXPECT_EQ(GORBLEy, m.y);
        EXPECT_EQ(GORBLEd, m.d);
    }
    // Frame 0 in bank GORBLEc - 1 = 6, at x 120, marking the mask.
    EXPECT_EQ(gr_gfx_getpixel(120, 2), 1 + 96);
    EXPECT_EQ(gr_gfx_getpixel(135, 17), 1 + 96);
    EXPECT_TRUE(Marked(120, 2));
    EXPECT_TRUE(Marked(135, 17));
    EXPECT_EQ(GORBLExold[0], 120);
    EXPECT_EQ(GORBLEyold[0], 2);
    RemoveGorble();
    EXPECT_TRUE(BoxIs(120, 2, 16, 16, PAPER_COLOUR));
    EXPECT_EQ(gr_gfx_getpixel(120, 18), 1 + 96);   // the older drawing below is not its box
}

TEST(LairGuardian, OnceTheExitOpensItSinksAndChangesColourEveryFrame) {
    MakeCavern(4);
    for (int i = 0; i < 100; ++i) DoGorble();   // now at 74, moving up
    ASSERT_EQ(GORBLEy, 74);
    ASSERT_EQ(GORBLEd, 1);
    cEXITm = 1;
    const u8 colours[] = {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1, 2};
    u16 y = 74;
    for (u8 c : colours) {
        DoGorble();
        if (y < 87) ++y;
        SCOPED_TRACE(y);
        EXPECT_EQ(GORBLEm, 1);
        EXPECT_EQ(GORBLEc, c);
        EXPECT_EQ(GORBLEy, y);
        EXPECT_EQ(gr_gfx_getpixel(120, y), 1 + 16 * (c - 1));
        EXPECT_TRUE(Marked(127, y + 15));   // still deadly
    }
    EXPECT_EQ(GORBLEy, 87);
    // Closing the exit again does not bring the patrol back.
    cEXITm = 0;
    DoGorble();
    EXPECT_EQ(GORBLEm, 1);
    EXPECT_EQ(GORBLEy, 87);
}

TEST(ApeCavern, TheFirstSwitchOpensTheWallOverEightFramesThenLengthensThePatrol) {
    MakeCavern(7);
    cMAP[369] = CELL_WALL;
    cMAP[401] = CELL_WALL;
    cHROBOmax[1] = 100;
    cSWITCHs[0] = 2;
    cSWITCHs[1] = 0;   // no ape in this fixture
    for (int frame = 1; frame <= 11; ++frame) {
        SCOPED_TRACE(frame);
        DoLevelSeven();
        const int half = frame < 8 ? frame : 8;
        for (int y = 86; y <= 105; ++y) {
            const bool open = y >= 96 - half && y <= 95 + half;
            EXPECT_EQ(BoxIs(136, y, 8, 1, PAPER_COLOUR), open) << "row " << y;
        }
        EXPECT_EQ(gr_gfx_getpixel(135, 95), SCENERY);
        EXPECT_EQ(gr_gfx_getpixel(144, 95), SCENERY);
        EXPECT_EQ(cMAP[369] == CELL_EMPTY, frame >= 8);
        EXPECT_EQ(cMAP[401] == CELL_EMPTY, frame >= 8);
        EXPECT_EQ(cHROBOmax[1], frame >= 9 ? 124 : 100);
        EXPECT_EQ(SWITCH1m, frame < 8 ? 0 : frame == 8 ? 1 : 2);
    }
    EXPECT_EQ(KONGxold[0], NONE16);   // the ape did not take part
    EXPECT_EQ(KONGm, 0);
}

TEST(ApeCavern, TheSwitchesActOnlyOnTheirOwnHazard) {
    // Second switch touched, first not: no hole.
    MakeCavern(11);
    cMAP[369] = CELL_WALL;
    cSWITCHs[0] = 1;
    cSWITCHs[1] = 2;
    for (int i = 0; i < 12; ++i) DoLevelSeven();
    EXPECT_EQ(HOLEy, 95);
    EXPECT_EQ(cMAP[369], CELL_WALL);
    EXPECT_TRUE(BoxIs(136, 88, 8, 16, SCENERY));
    EXPECT_EQ(KONGm, 2);

    // First switch touched, second untouched: the ape stands and does not fall.
    MakeCavern(11);
    cMAP[79] = CELL_FLOOR1;
    cSWITCHs[0] = 2;
    cSWITCHs[1] = 1;
    for (int i = 0; i < 12; ++i) DoLevelSeven();
    EXPECT_EQ(KONGm, 0);
    EXPECT_EQ(KONGy, 0);
    EXPECT_EQ(cMAP[79], CELL_FLOOR1);
    EXPECT_EQ(SWITCH1m, 2);
}

TEST(ApeCavern, TheApeStandsThenFallsScoringTwentyFiveTimesAndVanishes) {
    MakeCavern(7);
    cMAP[79] = CELL_FLOOR1;
    cMAP[80] = CELL_FLOOR1;
    cSWITCHs[1] = 1;
    SCORE = 1000;
    // Standing: bank 3, the frame alternating every eight frames.
    for (int frame = 1; frame <= 17; ++frame) {
        DoLevelSeven();
        const int f = (frame / 8) & 1;
        EXPECT_EQ(gr_gfx_getpixel(120, 0), f + 1 + 48) << frame;
        EXPECT_TRUE(Marked(135, 15));
    }
    EXPECT_EQ(KONGxold[0], 120);
    EXPECT_EQ(KONGyold[0], 0);
    EXPECT_EQ(SCORE, 1000u);

    // The player touches the second switch; its floor goes in the next frame.
    cSWITCHs[1] = 2;
    hl_clear_sound_log();
    DoLevelSeven();
    EXPECT_EQ(cMAP[79], CELL_EMPTY);
    EXPECT_EQ(cMAP[80], CELL_EMPTY);
    EXPECT_TRUE(BoxIs(120, 16, 16, 8, PAPER_COLOUR));
    EXPECT_EQ(gr_gfx_getpixel(120, 0), KONGf + 1 + 48);
    DoLevelSeven();   // one more frame standing, then the falling colour
    EXPECT_EQ(gr_gfx_getpixel(120, 0), KONGf + 1 + 48);
    EXPECT_EQ(KONGc, 5);
    EXPECT_EQ(SCORE, 1000u);

    for (int step = 1; step <= 26; ++step) {
        SCOPED_TRACE(step);
        DoLevelSeven();
        const u16 y = static_cast<u16>(4 * step);
        EXPECT_EQ(KONGy, y);
        EXPECT_EQ(gr_gfx_getpixel(120, y), KONGf + 2 + 1 + 80);
        EXPECT_TRUE(Marked(120, y));
        EXPECT_EQ(SCORE, 1000u + 100u * (step < 26 ? step : 25));
        EXPECT_EQ(KONGm, step < 26 ? 2 : 3);
    }
    const auto &log = hl_sound_log();
    ASSERT_EQ(log.size(), 26u);
    for (int k = 0; k < 26; ++k) {
        EXPECT_EQ(log[k].op, "jump");
        EXPECT_EQ(log[k].arg, 22050 - 200 * (k + 1));
    }

    // Landed: drawn no more, its last box erased every frame.
    std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
    RemoveKong();
    DoLevelSeven();
    DoLevelSeven();
    EXPECT_TRUE(BoxIs(120, 104, 16, 16, PAPER_COLOUR));
    for (u8 b : cPOBBYcol) ASSERT_EQ(b, 0);
    EXPECT_EQ(KONGyold[0], 104);
    EXPECT_EQ(SCORE, 3500u);
    EXPECT_EQ(hl_sound_log().size(), 26u);
}

struct SkylabCycle {
    int i;
    u8 step;
    u16 landing;
    int falls, cycle;
    u16 columns[4];
};

TEST(Skylabs, EachFallsCrashesVanishesAndComesBackInItsNextColumn) {
    const SkylabCycle cases[] = {
        {0, 4, 72, 18, 26, {8, 72, 136, 200}},
        {1, 3, 56, 18, 26, {168, 232, 40, 104}},
        {2, 1, 32, 32, 40, {88, 152, 216, 24}},
    };
    const u8 banks[3] = {6, 5, 4};
    for (const SkylabCycle &t : cases) {
        SCOPED_TRACE(t.i);
        MakeCavern(13);
        for (int frame = 1; frame <= 4 * t.cycle + 1; ++frame) {
            RemoveSky();
            std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
            DoLevelThirteen();
            const int phase = (frame - 1) % t.cycle;
            const u16 x = t.columns[((frame - 1) / t.cycle) % 4];
            SCOPED_TRACE(frame);
            if (phase == t.cycle - 1) {
                // Gone for a frame, already placed at the top of its next column.
                const u16 next = t.columns[((frame - 1) / t.cycle + 1) % 4];
                EXPECT_EQ(SKYx[t.i], next);
                EXPECT_EQ(SKYy[t.i], 0);
                EXPECT_EQ(SKYxold[t.i * 2], next);
                EXPECT_EQ(SKYyold[t.i * 2], 0);
                EXPECT_FALSE(Marked(x, t.landing));
                EXPECT_FALSE(Marked(next, 0));
                continue;
            }
            const int image = phase < t.falls ? 0 : phase - t.falls + 1;
            const u16 y = phase < t.falls ? static_cast<u16>(t.step * (phase + 1)) : t.landing;
            EXPECT_EQ(SKYx[t.i], x);
            EXPECT_EQ(SKYy[t.i], y);
            EXPECT_EQ(gr_gfx_getpixel(x, y), image + 1 + 16 * banks[t.i]);
            EXPECT_TRUE(Marked(x + 15, y + 15));   // crashing or not, it kills
            EXPECT_EQ(SKYxold[t.i * 2], x);
            EXPECT_EQ(SKYyold[t.i * 2], y);
        }
    }
}

TEST(Removal, ErasesNothingInACavernWithoutTheHazard) {
    MakeCavern(0);
    DoHRobo();
    DoVRobo();
    RemoveGorble();
    RemoveKong();
    RemoveSky();
    RemoveSPG();
    RemoveHRobo();
    RemoveVRobo();
    EXPECT_TRUE(BoxIs(0, 0, 256, 192, SCENERY));
}
