// SPDX-License-Identifier: GPL-3.0-or-later
// The cavern's cells and furniture: blocks, conveyor, exit, keys, switches,
// the name plate and the sun of the last cavern.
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

// An 8 x 8 graphic whose pixel (k, r) is `base` + r * 8 + k, but 0 at (0, 0).
void ramp_cell(u8 *cell, int base) {
    for (int i = 0; i < 64; ++i) cell[i] = static_cast<u8>(base + i);
    cell[0] = 0;
}

// Checks that the 8 x 8 cell at (x, y) shows `cell` drawn in band `ink`.
void expect_banded(int x, int y, const u8 *cell, int ink, int paper) {
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
            u8 p = cell[r * 8 + k];
            ASSERT_EQ(px(x + k, y + r), p ? (p + 16 * ink) & 255 : paper) << "at " << x + k << "," << y + r;
        }
}

class Cavern : public ::testing::Test {
protected:
    void SetUp() override {
        fx_reset();
        gr_gfx_cls(BACK);
        cBGpaper = 12;
    }
};

}  // namespace

TEST_F(Cavern, MapCellsDrawTheirBlockKinds) {
    for (int g = 0; g < 104; ++g) ramp_cell(&GFXblocks[g * 64], g + 1);
    cBORDER = 77;
    cPLAT1gfx = 1;  cPLAT1ink = 2;
    cPLAT2gfx = 2;  cPLAT2ink = 3;
    cWALLgfx = 3;   cWALLink = 4;
    cCRUMBgfx = 4;  cCRUMBink = 5;
    cKILL1gfx = 5;  cKILL1ink = 6;
    cKILL2gfx = 109; cKILL2ink = 15;  // beyond the 104 blocks: wraps to 5
    std::memset(cMAP, 0, sizeof cMAP);
    for (int code = 0; code <= 9; ++code) cMAP[32 * 3 + code] = static_cast<u8>(code);
    LEVEL = 0;
    DrawCurrentLevel();
    struct Case { int code, gfx, ink; };
    const Case cases[] = {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}, {5, 5, 6}, {6, 5, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        expect_banded(8 * c.code, 24, &GFXblocks[c.gfx * 64], c.ink, 12);
    }
    // Background cells are paper; the conveyor code and anything higher keep
    // the border colour, as does the panel and the display border.
    EXPECT_EQ(px(0, 24), 12);
    EXPECT_EQ(px(7, 31), 12);
    for (int code = 7; code <= 9; ++code) EXPECT_EQ(px(8 * code + 3, 27), 77) << code;
    EXPECT_EQ(px(100, 150), 77);
    EXPECT_EQ(gr_gfx_getpixel2(0, 0), 77);
    // Ink bands wrap round the palette: byte 0xF5 in band 1 is colour 5.
    GFXblocks[7 * 64 + 9] = 0xF5;
    DrawBlock(30, 15, 7, 1);
    EXPECT_EQ(px(241, 121), 5);
}

TEST_F(Cavern, ConveyorFrameStepsByDirection) {
    for (int s = 0; s < 10; ++s)
        for (int f = 0; f < 4; ++f) ramp_cell(&GFXconv[s * 256 + f * 64], 1 + f * 40 + s);
    cCONVx = 40; cCONVy = 80; cCONVl = 3; cCONVgfx = 2; cCONVink = 3;
    struct Case { u8 d, before, after; };
    const Case cases[] = {{0, 3, 0}, {0, 1, 2}, {1, 0, 3}, {1, 2, 1}, {2, 1, 1}, {255, 3, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << int(c.d) << " f " << int(c.before));
        gr_gfx_cls(BACK);
        cCONVd = c.d;
        cCONVf = c.before;
        DrawConv();
        EXPECT_EQ(cCONVf, c.after);
        for (int i = 0; i < 3; ++i) expect_banded(40 + 8 * i, 80, &GFXconv[2 * 256 + c.before * 64], 3, 12);
        EXPECT_EQ(px(39, 80), BACK);
        EXPECT_EQ(px(64, 80), BACK);  // three tiles only
    }
    // No conveyor: nothing drawn, the frame holds.
    gr_gfx_cls(BACK);
    cCONVy = 0; cCONVd = 0; cCONVf = 2;
    DrawConv();
    EXPECT_EQ(cCONVf, 2);
    EXPECT_EQ(px(40, 0), BACK);
    EXPECT_EQ(px(41, 1), BACK);
    // A set number beyond the ten sets wraps round rather than reading past.
    cCONVy = 80; cCONVgfx = 12; cCONVf = 1; cCONVd = 2;
    DrawConv();
    expect_banded(40, 80, &GFXconv[2 * 256 + 64], 3, 12);
}

TEST_F(Cavern, ExitFlashesOnlyWhenOpen) {
    std::memset(GFXexit, 0, sizeof GFXexit);
    cEXITgfx = 4;
    u8 *img = &GFXexit[4 * 256];
    img[0] = 0x37;
    img[17] = 0xA2;
    // (2, 0) is a transparent zero byte.
    cEXITx = 100; cEXITy = 60;
    struct Case { u8 mode, phase, pixel, dark, next_phase; };
    const Case cases[] = {
        {1, 8, 0x30, 0xA0, 9},  {1, 4, 0x33, 0xA0, 5}, {1, 0, 0x37, 0xA2, 1},
        {1, 15, 0x36, 0xA1, 0}, {1, 1, 0x36, 0xA1, 2},
        {0, 8, 0x37, 0xA2, 8},  // closed: drawn as stored, no phase change
        {2, 3, BACK, BACK, 3},  // any other state: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " phase " << int(c.phase));
        gr_gfx_cls(BACK);
        cEXITm = c.mode;
        cEXITb = c.phase;
        DrawExit();
        EXPECT_EQ(px(100, 60), c.pixel);
        EXPECT_EQ(px(101, 61), c.dark);
        EXPECT_EQ(px(102, 60), BACK);
        EXPECT_EQ(cEXITb, c.next_phase);
    }
    // An image number beyond the 21 exits wraps round.
    gr_gfx_cls(BACK);
    cEXITm = 0;
    cEXITgfx = 25;
    DrawExit();
    EXPECT_EQ(px(100, 60), 0x37);
}

TEST_F(Cavern, KeysShimmerEraseAndOpenTheExit) {
    std::memset(GFXkey, 0, sizeof GFXkey);
    cKEYgfx = 3;
    GFXkey[3 * 64 + 1] = 0x52;
    GFXkey[3 * 64 + 2] = 0x5E;
    // Slot 0 to collect at phase 4; slot 1 collected; slot 2 to collect but
    // placed nowhere; slot 3 collected at an unaligned spot; slot 4 empty.
    const u16 xs[5] = {16, 40, NONE16, 13, NONE16}, ys[5] = {8, 8, 8, 21, NONE16};
    const u8 states[5] = {1, 0, 1, 0, 0}, phases[5] = {4, 6, 15, 0, 7};
    for (int j = 0; j < 5; ++j) {
        cKEYx[j] = xs[j]; cKEYy[j] = ys[j]; cKEYs[j] = states[j]; cKEYb[j] = phases[j];
    }
    cEXITm = 0;
    DrawKeys();
    EXPECT_EQ(px(16, 8), 12);    // zero byte: the cell is opaque paper
    EXPECT_EQ(px(17, 8), 0x50);  // 0x52 less bright2[4] = 4, held at 0
    EXPECT_EQ(px(18, 8), 0x5A);
    EXPECT_EQ(px(16, 9), 12);
    // Phases advance for keys still to collect, placed or not.
    const u8 next[5] = {5, 6, 0, 0, 7};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(cKEYb[j], next[j]) << j;
    // Collected keys leave a paper cell, aligned to the 8 x 8 grid.
    EXPECT_EQ(px(40, 8), 12);
    EXPECT_EQ(px(47, 15), 12);
    EXPECT_EQ(px(8, 16), 12);
    EXPECT_EQ(px(15, 23), 12);
    EXPECT_EQ(px(16, 16), BACK);
    EXPECT_EQ(px(7, 16), BACK);
    EXPECT_EQ(cEXITm, 0);  // one key still counts

    cKEYs[0] = 0;  // taken
    DrawKeys();
    EXPECT_EQ(cEXITm, 1);
    EXPECT_EQ(px(17, 8), 12);

    // The fixed shade of the level-complete redraw; glyph numbers wrap.
    gr_gfx_cls(BACK);
    DrawKeyBlock(64, 64, 20, 1);
    EXPECT_EQ(px(65, 64), 0x51);
    EXPECT_EQ(px(66, 64), 0x5D);
    EXPECT_EQ(px(64, 64), 12);
}

TEST_F(Cavern, SwitchesUseTheBandBelowTheSecondFloor) {
    std::memset(GFXswitch, 0, sizeof GFXswitch);
    GFXswitch[0 * 64 + 9] = 4;
    GFXswitch[1 * 64 + 9] = 5;
    cPLAT2ink = 3;
    cSWITCHx[0] = 8;  cSWITCHy[0] = 8;  cSWITCHs[0] = 2;
    cSWITCHx[1] = 32; cSWITCHy[1] = 8;  cSWITCHs[1] = 1;
    DrawSwitches();
    EXPECT_EQ(px(9, 9), 37);   // thrown: glyph 1, 5 + 32
    EXPECT_EQ(px(33, 9), 36);  // not thrown: glyph 0
    EXPECT_EQ(px(8, 8), 12);
    gr_gfx_cls(BACK);
    cSWITCHs[0] = 0;
    cSWITCHs[1] = 0;
    DrawSwitches();
    EXPECT_EQ(px(9, 9), BACK);
    EXPECT_EQ(px(33, 9), BACK);
}

TEST_F(Cavern, NamePlateCarriesTheShadedName) {
    for (int i = 0; i < 2048; ++i) GFXtplate[i] = static_cast<u8>(i % 7 == 0 ? 0 : 0x20 + (i & 7));
    std::memset(fontb, 0, sizeof fontb);
    std::memset(GFXfant, 0, sizeof GFXfant);
    fontb[('N' - 32) * 64] = 1;
    GFXfant[('N' - 32) * 64 + 1] = 1;
    std::memset(cTITLE, ' ', 32);
    cTITLE[32] = 0;
    cTITLE[31] = 'N';
    DrawTPlate();
    EXPECT_EQ(px(0, 128), 0);              // a zero byte of the plate is colour 0
    EXPECT_EQ(px(1, 128), 0x21);
    EXPECT_EQ(px(255, 135), GFXtplate[2047]);
    EXPECT_EQ(px(248, 128), 0);            // the letter
    EXPECT_EQ(px(249, 128), (GFXtplate[249] & 0xF0) | ((GFXtplate[249] & 15) + 3));
    EXPECT_EQ(px(0, 127), BACK);
    EXPECT_EQ(px(0, 136), BACK);
}

TEST_F(Cavern, LastCavernDrawsThePictureAndTheSun) {
    for (int i = 0; i < 16384; ++i) GFXfinal[i] = static_cast<u8>(i % 5 == 0 ? 0 : 0x30 + i % 5);
    std::memset(GFXsun, 0, sizeof GFXsun);
    for (int i = 0; i < 384; ++i)
        if (i % 3) GFXsun[i] = 0xC8;
    std::memset(cMAP, 3, sizeof cMAP);
    std::memset(GFXblocks, 0, sizeof GFXblocks);
    cWALLgfx = 0;
    LEVEL = 19;
    old = 0;
    SUNm = 0; SUNyold[0] = NONE16;
    DrawCurrentLevel();
    EXPECT_EQ(SUNm, 1);
    EXPECT_EQ(SUNyold[0], 32);
    EXPECT_EQ(SUNhold[0], 16);
    // The picture over the top eight rows, its zero bytes as paper.
    EXPECT_EQ(px(0, 0), 12);
    EXPECT_EQ(px(1, 0), 0x31);
    EXPECT_EQ(px(255, 63), 0x30 + 16383 % 5);
    EXPECT_EQ(px(0, 64), 12);  // wall blocks of an all-zero graphic below
    // The sun at columns 60-83, rows 32-47, transparent where zero; the
    // picture it covers is saved.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 24; ++j) {
            int under = GFXfinal[(32 + i) * 256 + 60 + j];
            if (!under) under = 12;
            ASSERT_EQ(SUNbuff[24 * i + j], under) << j << "," << i;
            ASSERT_EQ(px(60 + j, 32 + i), GFXsun[24 * i + j] ? 0xC8 : under) << j << "," << i;
        }
    EXPECT_EQ(px(84, 33), GFXfinal[33 * 256 + 84]);
    RemoveSun();
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 24; ++j) ASSERT_EQ(px(60 + j, 32 + i), SUNbuff[24 * i + j]);
    // A setting sun draws only its top rows; a height past the picture is
    // held at its sixteen rows.
    gr_gfx_cls(BACK);
    SUNy = 40; SUNh = 4;
    DrawSun();
    EXPECT_EQ(px(61, 43), 0xC8);
    EXPECT_EQ(px(61, 44), BACK);
    SUNh = 200;
    DrawSun();
    EXPECT_EQ(SUNhold[0], 200);
    EXPECT_EQ(px(61, 55), 0xC8);
    EXPECT_EQ(px(61, 56), BACK);
    RemoveSun();
}
