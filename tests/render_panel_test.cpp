// SPDX-License-Identifier: GPL-3.0-or-later
// The status panel: the air bar and its use of air, the lives row, the score
// lines and the extra-life threshold.
#include <gtest/gtest.h>
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "render/render.h"
#include "support/fixture.h"

namespace {

const int BACK = 99;
int px(int x, int y) { return gr_gfx_getpixel(x, y); }

class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        fx_reset();
        gr_gfx_cls(BACK);
        for (int i = 0; i < 2048; ++i) GFXair[i] = static_cast<u8>(1 + (i % 251));
    }
};

}  // namespace

TEST_F(Panel, AirIsUsedEveryEighthCallAndRunsOut) {
    struct Case { u8 p, air, p_after, air_after, m_after; };
    const Case cases[] = {
        {1, 34, 8, 33, 6},   // the last unit: the miner suffocates
        {1, 40, 8, 39, 0},
        {5, 40, 4, 40, 0},   // not due yet
        {8, 40, 7, 40, 0},
        {0, 40, 8, 39, 0},   // left at 0 by the beam: due at once, not 255 calls on
        {0, 34, 8, 33, 6},
        {1, 20, 8, 33, 6},   // already below the end: held at 33
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cAIRp " << int(c.p) << " cAIR " << int(c.air));
        cAIRp = c.p; cAIR = c.air; cPOBBYm = 0;
        DrawAir();
        EXPECT_EQ(cAIRp, c.p_after);
        EXPECT_EQ(cAIR, c.air_after);
        EXPECT_EQ(cPOBBYm, c.m_after);
    }
    // Over 80 calls from a fresh cavern, exactly ten units go.
    cAIRp = 8; cAIR = 100; cPOBBYm = 0;
    for (int i = 0; i < 80; ++i) DrawAir();
    EXPECT_EQ(cAIR, 90);
    EXPECT_EQ(cAIRp, 8);
}

TEST_F(Panel, AirBarCapsBodyAndStrip) {
    const u8 CAP[4] = {122, 116, 119, 123}, BODY[4] = {120, 114, 117, 121};
    struct Case { u8 air; };  // cAIR after the call (cAIRp high, so unchanged)
    for (const Case c : {Case{100}, Case{34}, Case{33}, Case{255}}) {
        SCOPED_TRACE(int(c.air));
        gr_gfx_cls(BACK);
        cAIRp = 5; cAIR = c.air; cPOBBYm = 0;
        DrawAir();
        for (int r = 0; r < 4; ++r) {
            int y = 138 + r;
            for (int x = 0; x < 256; ++x) {
                int want;
                if (x < 30) want = BACK;  // left of the strip is not redrawn
                else if (x == 32 || x == c.air - 1) want = CAP[r];
                else if (x > 32 && x < c.air - 1) want = BODY[r];
                else want = GFXair[(y - 136) * 256 + x];
                ASSERT_EQ(px(x, y), want) << "x " << x << " y " << y;
            }
        }
        EXPECT_EQ(px(40, 137), BACK);
        EXPECT_EQ(px(40, 142), BACK);
    }
}

TEST_F(Panel, AirStripBackgroundAndLabel) {
    std::memset(fontb, 0, sizeof fontb);
    std::memset(GFXfant, 0, sizeof GFXfant);
    fontb[('I' - 32) * 64 + 8] = 1;  // I: a letter pixel at (0, 1)
    DrawAirBG();
    for (int y = 136; y < 144; ++y)
        for (int x = 0; x < 256; ++x) {
            int want = (x == 8 && y == 137) ? 0 : GFXair[(y - 136) * 256 + x];
            ASSERT_EQ(px(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(px(0, 135), BACK);
    EXPECT_EQ(px(0, 144), BACK);
}

TEST_F(Panel, LivesRowAndBoot) {
    for (int f = 0; f < 16; ++f)
        for (int i = 0; i < 256; ++i) GFXpobby[f * 256 + i] = static_cast<u8>(i == 17 ? 0 : 0x40 + f);
    std::memset(GFXover, 0, sizeof GFXover);
    GFXover[256 + 5 * 16 + 5] = 0xE1;  // the boot: one pixel, the rest transparent
    GFXover[5 * 16 + 6] = 0xE2;        // the plinth must not show
    struct Case { u16 lives; u8 cheat; int miners; };
    const Case cases[] = {
        {3, 0, 2}, {1, 0, 0}, {0, 0, 0}, {12, 0, 7}, {8, 0, 7}, {7, 0, 6},
        {3, 1, 2}, {1, 1, 0}, {12, 1, 7},
        {256 + 3, 0, 2},   // only the low eight bits count
        {256 + 200, 1, 7}, // low bits 200, held at 8
        {256, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "LIVES " << c.lives << " CHEAT " << int(c.cheat));
        gr_gfx_cls(BACK);
        LIVES = c.lives; CHEAT = c.cheat; MUSICon = 0; LIVESf = 2; LIVESp = 1;
        DrawLives();
        for (int i = 0; i < 8; ++i) {
            bool miner = i < c.miners;
            bool boot = c.cheat && i == c.miners;
            int x = 16 * i;
            EXPECT_EQ(px(x, 168), miner ? 0x42 : BACK) << i;
            EXPECT_EQ(px(x + 15, 183), miner ? 0x42 : BACK) << i;
            // Zero bytes of a miner are written as colour 0.
            EXPECT_EQ(px(x + 1, 169), miner ? 0 : BACK) << i;
            EXPECT_EQ(px(x + 5, 173), boot ? 0xE1 : miner ? 0x42 : BACK) << i;
            EXPECT_EQ(px(x + 6, 173), miner ? 0x42 : BACK) << i;
        }
        EXPECT_EQ(px(0, 167), BACK);
        EXPECT_EQ(px(0, 184), BACK);
        EXPECT_EQ(LIVESf, 2);  // tune off: the miners stand still
        EXPECT_EQ(LIVESp, 1);
    }
}

TEST_F(Panel, LivesWalkEveryFourthCallWhileTheTunePlays) {
    LIVES = 2; CHEAT = 0; MUSICon = 1; LIVESf = 3; LIVESp = 0;
    const u8 frames[] = {3, 3, 3, 0, 0, 0, 0, 1};
    const u8 counts[] = {1, 2, 3, 0, 1, 2, 3, 0};
    for (int i = 0; i < 8; ++i) {
        DrawLives();
        EXPECT_EQ(LIVESf, frames[i]) << i;
        EXPECT_EQ(LIVESp, counts[i]) << i;
    }
}

TEST_F(Panel, ExtraLifeOncePerThreshold) {
    struct Case { u32 score, extra; int calls; u16 lives_gained; u32 extra_after; };
    const Case cases[] = {
        {9999, 10000, 1, 0, 10000},
        {10000, 10000, 1, 1, 20000},
        {10000, 10000, 3, 1, 20000},   // given once, not again on later calls
        {35000, 10000, 1, 1, 20000},   // several thresholds: one life per call
        {35000, 10000, 3, 3, 40000},
        {35000, 10000, 6, 3, 40000},
        {4294967295u, 4294960000u, 1, 1, 4294960000u + 10000},  // unsigned compare
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << " vs " << c.extra << " x" << c.calls);
        SCORE = c.score; EXTRA = c.extra; EXTRAdelta = 10000; LIVES = 3;
        EXTRAm = 0; EXTRAc = 9;
        for (int i = 0; i < c.calls; ++i) PrintScore();
        EXPECT_EQ(LIVES, 3 + c.lives_gained);
        EXPECT_EQ(EXTRA, c.extra_after);
        EXPECT_EQ(EXTRAm, c.lives_gained ? 1 : 0);
        EXPECT_EQ(EXTRAc, c.lives_gained ? 0 : 9);
    }
}

TEST_F(Panel, ScoreLinesLayout) {
    // Every glyph a solid block, so the text's cells show as ink.
    std::memset(fontb, 1, sizeof fontb);
    INK = 1; PAPER = 2;
    SCORE = 0; EXTRA = 10000; HISCORE = 0;
    PrintHighScore();
    PrintScore();
    EXPECT_EQ(INK, 6);
    EXPECT_EQ(PAPER, 0);
    for (int x = 0; x < 256; ++x) {
        bool text = x < 80 || (x >= 88 && x < 136) || (x >= 160 && x < 200) || x >= 208;
        EXPECT_EQ(px(x, 152), text ? 6 : BACK) << x;
        EXPECT_EQ(px(x, 159), text ? 6 : BACK) << x;
        EXPECT_EQ(px(x, 151), BACK) << x;
        EXPECT_EQ(px(x, 160), BACK) << x;
    }
}
