// SPDX-License-Identifier: GPL-3.0-or-later
// The miner's sprite: frame choice, drawing over paper only, the collision
// mask and the saved block.
#include <gtest/gtest.h>
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "platform/gr.h"
#include "render/render.h"
#include "support/fixture.h"

namespace {

const int PAPER_C = 12;
int px(int x, int y) { return gr_gfx_getpixel(x, y); }

class Sprite : public ::testing::Test {
protected:
    void SetUp() override {
        fx_reset();
        old = 0;
        cBGpaper = PAPER_C;
        gr_gfx_cls(PAPER_C);
        ClearPobbyCol();
        // Frame f: colour 0x80 + f everywhere except a transparent pixel at (3, 3).
        for (int f = 0; f < 16; ++f)
            for (int i = 0; i < 256; ++i) GFXpobby[f * 256 + i] = static_cast<u8>(i == 3 * 16 + 3 ? 0 : 0x80 + f);
        cPOBBYm = 0;
        cPOBBYxold[0] = cPOBBYxold[1] = NONE16;
        cPOBBYyold[0] = cPOBBYyold[1] = NONE16;
    }
};

}  // namespace

TEST_F(Sprite, FrameAndColumnFromPositionAndFacing) {
    struct Case { u16 x; u8 d; int drawn_x, frame; };
    const Case cases[] = {
        {13, 0, 8, 6}, {13, 1, 8, 14}, {16, 0, 16, 0}, {16, 1, 16, 8},
        {0, 0, 0, 0}, {31, 0, 24, 7}, {30, 1, 24, 15}, {240, 0, 240, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " d " << int(c.d));
        gr_gfx_cls(PAPER_C);
        cPOBBYx = c.x; cPOBBYy = 40; cPOBBYd = c.d;
        PutPobby();
        EXPECT_EQ(px(c.drawn_x, 40), 0x80 + c.frame);
        EXPECT_EQ(px(c.drawn_x + 15, 55), 0x80 + c.frame);
        EXPECT_EQ(px(c.drawn_x + 3, 43), PAPER_C);  // transparent byte
        EXPECT_EQ(px(c.drawn_x - 1, 40), PAPER_C);
        EXPECT_EQ(px(c.drawn_x + 16, 40), PAPER_C);
        EXPECT_EQ(cPOBBYm, 0);
    }
}

TEST_F(Sprite, DrawsOverPaperOnlyAndTestsTheMaskUnderHiddenPixels) {
    cPOBBYx = 64; cPOBBYy = 32; cPOBBYd = 0;
    struct Case {
        const char *name;
        int gx, gy;        // a guardian pixel (drawn and marked in the mask)
        bool contact;
    };
    const Case cases[] = {
        {"hidden pixel still touches", 64 + 7, 32 + 9, true},
        {"under a transparent byte no contact", 64 + 3, 32 + 3, false},
        {"just outside the box", 64 + 16, 32, false},
        {"bottom-right corner", 64 + 15, 32 + 15, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gr_gfx_cls(PAPER_C);
        ClearPobbyCol();
        cPOBBYm = 0;
        gr_gfx_putpixel(c.gx, c.gy, 0x33);
        cPOBBYcol[c.gy * 256 + c.gx] = 1;
        gr_gfx_putpixel(64 + 1, 32 + 1, 0x44);  // a floor pixel, not in the mask
        PutPobby();
        EXPECT_EQ(px(c.gx, c.gy), 0x33);         // the guardian stays visible
        EXPECT_EQ(px(64 + 1, 32 + 1), 0x44);     // so does anything not paper
        EXPECT_EQ(px(64 + 2, 32 + 1), 0x80);     // paper gets the miner
        EXPECT_EQ(cPOBBYm, c.contact ? 6 : 0);
    }
    // DrawPOBBY itself reports contact; ClearPobbyCol forgets it.
    cPOBBYcol[40 * 256 + 70] = 1;
    EXPECT_NE(DrawPOBBY(64, 32, 0), 0);
    ClearPobbyCol();
    EXPECT_EQ(DrawPOBBY(64, 32, 0), 0);
}

TEST_F(Sprite, MaskIsNotReadOutsideTheCavern) {
    // At x 248 the box runs 8 pixels past the mask's right edge; a flat index
    // would wrap onto the left edge of the next rows.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) cPOBBYcol[(33 + r) * 256 + c] = 1;
    cPOBBYx = 250; cPOBBYy = 32; cPOBBYd = 0;
    PutPobby();
    EXPECT_EQ(cPOBBYm, 0);
    // Below the cavern the mask has no rows at all.
    cPOBBYx = 64; cPOBBYy = 120;
    PutPobby();
    EXPECT_EQ(cPOBBYm, 0);
    cPOBBYcol[127 * 256 + 70] = 1;
    PutPobby();
    EXPECT_EQ(cPOBBYm, 6);
}

TEST_F(Sprite, RemovePobbyRestoresTheSavedBlock) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 3 == 0) gr_gfx_putpixel(x, y, 0x20 + (x ^ y) % 16);
    auto pattern = [](int x, int y) { return (x + y) % 3 == 0 ? 0x20 + (x ^ y) % 16 : PAPER_C; };
    // Nothing recorded yet: nothing written.
    RemovePobby();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(px(x, y), pattern(x, y));
    cPOBBYx = 21; cPOBBYy = 10; cPOBBYd = 1;
    PutPobby();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) ASSERT_EQ(cPOBBYbuff[r * 16 + c], pattern(16 + c, 10 + r));
    // As the player's step records it.
    cPOBBYxold[0] = cPOBBYx & 0xF8;
    cPOBBYyold[0] = cPOBBYy;
    EXPECT_NE(px(17, 10), PAPER_C);
    gr_gfx_putpixel(20, 20, 0x77);  // something else drawn later in the frame
    RemovePobby();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(px(x, y), pattern(x, y)) << x << "," << y;
}
