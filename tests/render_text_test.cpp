// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the three fonts: layout, limits, line breaks, shading, escapes.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "data/gfx.h"
#include "platform/gr.h"
#include "render/render.h"
#include "support/fixture.h"

namespace {

const int BACK = 99;  // what the screen holds before a call

// A big-font glyph whose pixels spell out its own number, so every cell on
// screen can be traced back to the glyph that drew it.
void mark_big_glyph(int g) {
    for (int i = 0; i < 64; ++i) fontb[g * 64 + i] = 0;
    fontb[g * 64 + 0] = 1;                 // always one ink pixel
    fontb[g * 64 + 8 + (g & 7)] = 1;       // row 1: low three bits
    fontb[g * 64 + 16 + ((g >> 3) & 7)] = 1;  // row 2: next three
    fontb[g * 64 + 24 + ((g >> 6) & 7)] = 1;  // row 3: top bit
}

struct Cell { int x, y, glyph; };  // glyph -1: a blank cell

// The screen FontPrint should leave: BACK everywhere but the listed cells.
std::vector<u8> expected_big(const std::vector<Cell> &cells) {
    std::vector<u8> s(256 * 192, BACK);
    for (const Cell &c : cells)
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k)
                s[(c.y + r) * 256 + c.x + k] =
                    c.glyph >= 0 && fontb[c.glyph * 64 + r * 8 + k] ? INK : PAPER;
    return s;
}

std::vector<u8> play_screen() {
    std::vector<u8> s(256 * 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) s[y * 256 + x] = static_cast<u8>(gr_gfx_getpixel(x, y));
    return s;
}

// First differing pixel, for a readable failure.
std::string first_difference(const std::vector<u8> &want, const std::vector<u8> &got) {
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "pixel (" + std::to_string(i % 256) + ", " + std::to_string(i / 256) + ") want " +
                   std::to_string(want[i]) + " got " + std::to_string(got[i]);
    return "";
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        fx_reset();
        for (int g = 0; g < 96; ++g) mark_big_glyph(g);
        INK = 5;
        PAPER = 9;
        gr_gfx_cls(BACK);
    }
};

}  // namespace

TEST_F(Text, FontPrintLayoutLimitAndBreaks) {
    const std::string twenty_a(20, 'A'), twenty_b(20, 'B');
    struct Case {
        const char *name;
        int col, row;
        std::string text;
        std::vector<Cell> cells;
    };
    std::vector<Case> cases = {
        {"empty", 3, 3, "", {}},
        {"break returns to the left edge", 5, 3, "AB\xAA" "CD",
         {{40, 24, 'A' - 32}, {48, 24, 'B' - 32}, {0, 32, 'C' - 32}, {8, 32, 'D' - 32}}},
        {"two breaks move down two lines", 1, 0, "A\xAA\xAA" "B", {{8, 0, 33}, {0, 16, 34}}},
        {"break at the end draws nothing more", 0, 0, "A\xAA", {{0, 0, 33}}},
        {"codes without a glyph are blank cells", 0, 1, "\x05\x80\xA0Z",
         {{0, 8, -1}, {8, 8, -1}, {16, 8, -1}, {24, 8, 'Z' - 32}}},
        {"codes above 128 reuse the lower-case glyphs", 0, 0, "\x81\x9F", {{0, 0, 65}, {8, 0, 95}}},
    };
    // 32 characters at most, counted over both lines.
    {
        Case c{"limit across a break", 5, 3, twenty_a + "\xAA" + twenty_b, {}};
        for (int i = 0; i < 20; ++i) c.cells.push_back({40 + 8 * i, 24, 'A' - 32});
        for (int i = 0; i < 12; ++i) c.cells.push_back({8 * i, 32, 'B' - 32});
        cases.push_back(c);
    }
    {
        Case c{"forty characters on one line", 0, 0, std::string(40, 'Q'), {}};
        for (int i = 0; i < 32; ++i) c.cells.push_back({8 * i, 0, 'Q' - 32});
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gr_gfx_cls(BACK);
        FontPrint(c.col, c.row, c.text.c_str());
        EXPECT_EQ(first_difference(expected_big(c.cells), play_screen()), "");
        EXPECT_EQ(INK, 5);
        EXPECT_EQ(PAPER, 9);
    }
}

TEST_F(Text, FontPrintStopsAfterThe32ndCharacterWithoutReadingOn) {
    // The ending's lines have no terminator; a 33rd byte that is not there
    // must not be looked at. Here the byte after 32 is a character that would
    // show if read.
    char line[33];
    std::memset(line, 'E', 32);
    line[32] = 'F';
    FontPrint(0, 2, line);
    std::vector<Cell> cells;
    for (int i = 0; i < 32; ++i) cells.push_back({8 * i, 16, 'E' - 32});
    EXPECT_EQ(first_difference(expected_big(cells), play_screen()), "");
}

TEST_F(Text, FontPrint2ShadesWithinTheColourGroup) {
    // Glyph of 'A': letter pixel at (0,0), shade pixels at (1,0) and (2,0),
    // a shade byte of 2 at (3,0) that means nothing, a shade bit under the
    // letter at (0,0) that the letter wins over.
    const int g = 'A' - 32;
    std::memset(&fontb[g * 64], 0, 64);
    std::memset(&GFXfant[g * 64], 0, 64);
    fontb[g * 64 + 0] = 1;
    GFXfant[g * 64 + 0] = 1;
    GFXfant[g * 64 + 1] = 1;
    GFXfant[g * 64 + 2] = 1;
    GFXfant[g * 64 + 3] = 2;
    struct Case { int under, shaded; };
    const Case cases[] = {{0x4C, 0x4F}, {0x4D, 0x4F}, {0x4E, 0x4F}, {0x4F, 0x4F}, {0x40, 0x43}, {0xFE, 0xFF}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.under);
        gr_gfx_cls(c.under);
        FontPrint2(2, 1, "A");
        EXPECT_EQ(gr_gfx_getpixel(16, 8), 0);
        EXPECT_EQ(gr_gfx_getpixel(17, 8), c.shaded);
        EXPECT_EQ(gr_gfx_getpixel(18, 8), c.shaded);
        EXPECT_EQ(gr_gfx_getpixel(19, 8), c.under);
        EXPECT_EQ(gr_gfx_getpixel(16, 9), c.under);
        EXPECT_EQ(gr_gfx_getpixel(24, 8), c.under);  // the next cell is untouched
    }
}

TEST_F(Text, FontPrint2BreakTakesOneByteAndTheLimitHolds) {
    const int g = 'A' - 32;
    std::memset(&GFXfant[g * 64], 0, 64);
    // A, break, then a second 170 that is a (glyphless) character taking a
    // cell, then B in the next cell of the new line.
    FontPrint2(4, 0, "A\xAA\xAA" "B");
    EXPECT_EQ(gr_gfx_getpixel(32, 0), 0);   // A's first pixel
    EXPECT_EQ(gr_gfx_getpixel(0, 8), BACK); // the 170 drew nothing
    EXPECT_EQ(gr_gfx_getpixel(8, 8), 0);    // B one cell on
    EXPECT_EQ(gr_gfx_getpixel(0, 16), BACK);

    gr_gfx_cls(BACK);
    FontPrint2(0, 0, std::string(40, 'A').c_str());
    EXPECT_EQ(gr_gfx_getpixel(8 * 31, 0), 0);
    // Line 0 ends at the last column; nothing wraps onto the border.
    EXPECT_EQ(gr_gfx_getpixel2(32 + 256, 24), BACK);
}

TEST_F(Text, ShowSixDigits) {
    struct Case { u32 value; const char *shown; };
    const Case cases[] = {
        {0, "000000"}, {7, "000007"}, {1234, "001234"}, {999999, "999999"},
        // Beyond six digits the low six are shown.
        {1000000, "000000"}, {1234567, "234567"}, {4294967295u, "967295"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        gr_gfx_cls(BACK);
        ShowSix(3, 2, c.value);
        std::vector<Cell> cells;
        for (int i = 0; i < 6; ++i) cells.push_back({24 + 8 * i, 16, c.shown[i] - 32});
        EXPECT_EQ(first_difference(expected_big(cells), play_screen()), "");
    }
}

TEST_F(Text, FontPrintSmallEscapesBreaksAndCell) {
    // Small glyphs: every byte of the 8 x 8 cell set, so only the 4 x 6 that
    // is meant to be used can tell where a cell ends.
    std::memset(fonts, 0, sizeof fonts);
    const int gA = 'A' - 32, gB = 'B' - 32;
    std::memset(&fonts[gA * 64], 1, 64);
    std::memset(&fonts[gB * 64], 0, 64);
    fonts[gB * 64 + 5 * 8 + 3] = 1;  // B: only its bottom-right used pixel
    PAPER = 2;
    INK = 4;
    FontPrintSmall(1, 2, "`gAb\xAA" "A");
    auto at = [](int x, int y) { return gr_gfx_getpixel(x, y); };
    EXPECT_EQ(INK, 7);  // the escape's colour stays behind
    // A at (4, 12): a 4 x 6 block of ink.
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(at(4 + k, 12 + r), 7) << k << "," << r;
    EXPECT_EQ(at(4, 18), BACK);  // row 6 of the cell is not drawn
    // lower-case b prints with B's glyph, at x 8.
    EXPECT_EQ(at(8, 12), 2);
    EXPECT_EQ(at(11, 17), 7);
    EXPECT_EQ(at(12, 12), BACK);
    // After the break: x 0, eight rows down.
    EXPECT_EQ(at(0, 20), 7);
    EXPECT_EQ(at(3, 25), 7);
    EXPECT_EQ(at(4, 20), BACK);

    // An escape cut off by the end of the text draws nothing and reads no further.
    gr_gfx_cls(BACK);
    INK = 3;
    FontPrintSmall(0, 0, "A`");
    EXPECT_EQ(INK, 3);
    EXPECT_EQ(at(4, 0), BACK);
    // A code beyond the small font is a blank paper cell.
    FontPrintSmall(0, 4, "\xF0");
    EXPECT_EQ(at(0, 24), 2);
    EXPECT_EQ(at(3, 29), 2);
}
