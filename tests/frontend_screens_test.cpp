// SPDX-License-Identifier: GPL-3.0-or-later
// The loading screen, the title picture, the piano strip and the scroller.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/music.h"
#include "render/render.h"
#include "support/fixture.h"
#include "support/tune.h"

namespace {
int pixel(int x, int y) { return gr_gfx_getpixel(x, y); }

// Colour of loading picture p, cell (r, c), in the fixture.
int load_colour(int p, int r, int c) { return p * 100 + 1 + (r * 32 + c) % 90; }

void loading_fixture() {
    fx_reset();
    MODE = 3;
    LOADp = 0;
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 32; ++c) GFXload[(p * 8 + r) * 32 + c] = static_cast<u8>(load_colour(p, r, c));
    for (int i = 64; i < 6144; ++i) fontb[i] = 1;   // every glyph but the space solid
}

std::vector<int> pictures;   // picture on the bitmap at each retrace
void watch_loading(u32) {
    const int v = gr_gfx_getpixel(0, 72);
    pictures.push_back(v == load_colour(0, 0, 0) ? 0 : v == load_colour(1, 0, 0) ? 1 : -1);
}
}  // namespace

TEST(LoadingScreen, KeyHeldAtStartEndsItAfterTheFirstPass) {
    loading_fixture();
    hl_set_key(GRK_F10, true);
    DoLoading();
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(hl_flushes(), 1u);
    EXPECT_EQ(hl_retraces(), 1u);
    // Picture 1 on text rows 9..16, one colour per cell.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 32; ++c) {
            ASSERT_EQ(pixel(8 * c, 72 + 8 * r), load_colour(1, r, c)) << r << "," << c;
            ASSERT_EQ(pixel(8 * c + 7, 72 + 8 * r + 7), load_colour(1, r, c)) << r << "," << c;
        }
    EXPECT_EQ(pixel(0, 71), 0);
    EXPECT_EQ(pixel(0, 136), 0);
    // "V1.6.2" right-aligned on the last row, in colour 124.
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(pixel(8 * c + 4, 188), c >= 26 ? 124 : 0) << "column " << c;
    EXPECT_EQ(std::memcmp(hl_shown() + (24 + 72) * 320 + 32, hl_framebuffer() + (24 + 72) * 320 + 32, 256), 0)
        << "the picture has been shown";
}

TEST(LoadingScreen, PicturesTakeTurnsEveryTwentyFiveRetraces) {
    loading_fixture();
    pictures.clear();
    hl_set_retrace_hook(watch_loading);
    hl_set_quit_at(130);   // the close button ends the loop too
    DoLoading();
    hl_set_retrace_hook(nullptr);
    EXPECT_EQ(MODE, 0);
    ASSERT_EQ(pictures.size(), 130u);
    for (size_t i = 0; i < pictures.size(); ++i)
        ASSERT_EQ(pictures[i], (i / 25) % 2 == 0 ? 1 : 0) << "retrace " << i + 1;
}

namespace {
// Graphics where every picture has its own colours, drawn over a title.
void title_fixture() {
    fx_reset();
    mus_clear();   // no tune, so no key is lit unless a test brings one
    for (int i = 0; i < 16384; ++i) GFXpiano[i] = static_cast<u8>(1 + i % 50);
    for (int i = 0; i < 1024; ++i) GFXpkeys[i] = static_cast<u8>(60 + i / 128);   // image k in 60 + k
    for (int i = 0; i < 2112; ++i) GFXfill[i] = static_cast<u8>(i < 384 ? 70 + i % 5 : 80 + i % 7);
    GFXfill[0] = 0;   // zero bytes are written too
    for (int i = 0; i < 2048; ++i) GFXtplate[i] = 90;
    for (int i = 0; i < 256; ++i) GFXpobby[2 * 256 + i] = (i % 16 == 5) ? 0 : 95;
    for (int i = 0; i < 16384; ++i) GFXfinal[i] = (i % 256 < 128) ? 0 : 97;
    for (u8 &p : GFXsun) p = 98;
    cBGpaper = 5;   // the last cavern's paper shows in the house picture
    MODE = 0;
    TITLEm = 0;
}
}  // namespace

TEST(TitleScreen, PictureIsBuiltAndShownUnderABlackPalette) {
    title_fixture();
    Titles();
    EXPECT_EQ(TITLEm, 1);
    EXPECT_EQ(gr_gfx_getpixel2(0, 0), TITLE_BORDER) << "the border around the play screen";
    struct Probe {
        int x, y, colour;
        const char *what;
    };
    const Probe probes[] = {
        {0, 0, 5, "house picture's zero byte in the paper"},
        {200, 10, 97, "house picture"},
        {60, 32, 98, "sun"},
        {83, 47, 98, "sun's last pixel"},
        {152, 40, 0, "first fill picture's zero byte"},
        {153, 40, 71, "first fill picture"},
        {167, 63, 70 + 383 % 5, "first fill picture's last byte"},
        {176, 40, 80 + 384 % 7, "second fill picture"},
        {247, 63, 80 + 2111 % 7, "second fill picture's last byte"},
        {0, 64, 1, "piano"},
        {255, 111, 1 + (47 * 256 + 255) % 50, "piano above the keys"},
        {0, 112, 1 + (48 * 256) % 50, "the keys wait for the first piano pass"},
        {232, 72, 95, "miner"},
        {237, 72, 39, "miner's empty pixel"},
        {0, 128, 90, "name plate"},
        {0, 150, 0, "below the air strip"},
        {255, 191, 0, "bottom corner"},
    };
    for (const Probe &p : probes) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.what;
    for (int i = 0; i < 768; ++i) ASSERT_EQ(hl_shown_palette()[i], 0) << "shown in black";
    EXPECT_EQ(std::memcmp(hl_palette(), PALmain, 768), 0) << "the real colours from the next frame";
    EXPECT_EQ(std::memcmp(PALover, PALmain, 768), 0);
    const auto &log = hl_sound_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].op, "playmod");
    EXPECT_EQ(log[0].arg, 13);
    EXPECT_EQ(log[1].op, "unmute");
}

TEST(TitleScreen, PianoStripShowsEachKeyAtRestOrPressed) {
    title_fixture();
    Titles();
    // The keys are drawn over the picture's bottom rows from the first pass on.
    PIANOkhit[3] = 1;
    PIANOkhit[4] = 2;   // only 1 means pressed
    UpdatePianoKeys();
    for (int j = 0; j < 32; ++j) {
        const int expected = 60 + PIANOkey[j] + (j == 3 ? 4 : 0);
        ASSERT_EQ(pixel(8 * j, 112), expected) << "key " << j;
        ASSERT_EQ(pixel(8 * j + 7, 127), expected) << "key " << j;
    }
    // A piano pass clears the flags before it draws.
    DoPiano();
    EXPECT_EQ(pixel(24, 112), 60 + PIANOkey[3]);
}

TEST(TitleScreen, PianoLightsTheKeysOfTheNotesSoundingNow) {
    // The title's section: middle C and the E above it for one beat, then a
    // G sharp below the keyboard and a B for one beat.
    const std::vector<u8> tune = fx_midi({{0, fx_marker(13)}, {0, {0x90, 60, 100}}, {0, {0x90, 64, 100}},
                                       {96, {0x80, 60, 0}}, {96, {0x80, 64, 0}},
                                       {96, {0x90, 32, 100}}, {96, {0x90, 71, 100}},
                                       {192, {0x80, 32, 0}}, {192, {0x80, 71, 0}}});
    // The same tune goes on when the scroller takes over from the piano phase.
    for (const bool scroller : {false, true}) {
        SCOPED_TRACE(scroller ? "scroller phase" : "piano phase");
        title_fixture();
        ASSERT_TRUE(mus_load_bytes(tune.data(), tune.size()));
        Titles();
        const u32 start = hl_retraces();
        if (scroller) TITLEm = 2;
        std::vector<std::vector<int>> lit;   // pressed keys after each pass
        while (hl_retraces() - start < 60) {
            Titles();
            std::vector<int> keys;
            for (int j = 0; j < 32; ++j)
                if (pixel(8 * j + 4, 120) == 64 + PIANOkey[j]) keys.push_back(j);
            lit.push_back(keys);
        }
        mus_clear();
        EXPECT_EQ(TITLEm, scroller ? 3 : 1);
        ASSERT_GE(lit.size(), 50u);
        EXPECT_EQ(lit[2], (std::vector<int>{14, 16})) << "C4 and E4 in the first beat";
        EXPECT_EQ(lit[40], (std::vector<int>{20})) << "B4 in the second; G sharp 1 is off the keyboard";
    }
}

TEST(TitleScreen, NotesMapOntoTheWhiteKeys) {
    struct Case {
        int note, key;
    };
    const Case cases[] = {
        {36, 0},    // C2, the lowest key
        {37, 0},    // C sharp lights the C
        {38, 1},
        {43, 4},    // G2, the title tune's lowest note
        {60, 14},   // middle C
        {61, 14},
        {62, 15},
        {83, 27},   // B5, the tune's highest
        {89, 31},   // F6, the last key
        {35, -1},
        {91, -1},
        {127, -1},
        {0, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(PianoKeyForNote(c.note), c.key) << "note " << c.note;
}

namespace {
// The scroller's glyphs: column c of every glyph lit where c == row, and the
// shade mask on column 7, so a shift of the text shows.
void scroller_fixture() {
    title_fixture();
    for (int g = 0; g < 96; ++g)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                fontb[g * 64 + r * 8 + c] = c == r;
                GFXfant[g * 64 + r * 8 + c] = c == 7 && r == 0;
            }
    for (int f = 4; f <= 10; f += 2)
        for (int i = 0; i < 256; ++i) GFXpobby[f * 256 + i] = static_cast<u8>(100 + f);
}

std::vector<int> scroller_row(int r) {
    std::vector<int> row;
    for (int x = 0; x < 256; ++x) row.push_back(pixel(x, 152 + r));
    return row;
}
}  // namespace

TEST(TitleScroller, TextMovesOnePixelAPassAndHandsOverToTheDemo) {
    scroller_fixture();
    Titles();
    TITLEm = 2;
    Titles();   // ClearPiano
    ASSERT_EQ(TITLEm, 3);
    std::vector<std::vector<int>> rows;
    std::vector<int> frames;   // the miner's frame in each of the first passes
    int passes = 0;
    while (MODE == 0 && passes < 3000) {
        Titles();
        ++passes;
        if (passes <= 9) rows.push_back(scroller_row(2));
        if (passes <= 65) frames.push_back(pixel(232, 72) - 100);
        if (passes == 1) {
            // Text in 102, shade in 107, the rest in the paper.
            EXPECT_EQ(pixel(2, 154), 102);
            EXPECT_EQ(pixel(7, 152), 107);
            EXPECT_EQ(pixel(3, 154), 0);
        }
    }
    EXPECT_EQ(passes, 2320);
    // The miner walks: frames 6, 8, 10, 4, 6, a step every sixteenth pass.
    for (int pass = 1; pass <= 65; ++pass)
        ASSERT_EQ(frames[pass - 1], 4 + (2 + 2 * (pass / 16)) % 8) << "pass " << pass;
    EXPECT_EQ(MODE, 1);
    EXPECT_EQ(TITLEm, 0);
    EXPECT_EQ(DEMOm, 0);
    EXPECT_EQ(hl_sound_log().back().op, "playmod");
    EXPECT_EQ(hl_sound_log().back().arg, 0);
    // Each pass shows the text one pixel further left, across window changes.
    for (int k = 1; k < 9; ++k)
        for (int x = 0; x + k < 256; ++x) ASSERT_EQ(rows[k][x], rows[0][x + k]) << "pass " << k << " x " << x;
    EXPECT_EQ(SCROLLbuff[32], SCROLLtext[321]) << "the last window ends at character 321";
}

TEST(TitleScroller, FirstWindowIsInTheTitlesPaperWhateverColourWasLeft) {
    scroller_fixture();
    PAPER = 77;   // as the loading screen leaves it: the colour of its last block
    Titles();
    TITLEm = 2;
    Titles();
    for (int pass = 1; pass <= 9; ++pass) {
        Titles();
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < 256; ++x) {
                const int p = pixel(x, 152 + r);
                ASSERT_TRUE(p == 0 || p == 102 || p == 107) << "pass " << pass << " at (" << x << ", " << 152 + r
                                                             << ") colour " << p;
            }
    }
}

TEST(TitleScroller, WindowPastTheTextShowsSpaces) {
    scroller_fixture();
    SCROLLpos = 320;
    UpdateScrollBuffer();
    EXPECT_EQ(std::string(SCROLLbuff, 9), std::string(SCROLLtext + 320, 9));
    for (int i = 9; i < 33; ++i) EXPECT_EQ(SCROLLbuff[i], ' ') << i;
    EXPECT_EQ(SCROLLbuff[33], 0);
    // A code below 32 has no glyph: a blank cell, nothing read outside the font.
    SCROLLbuff[0] = 10;
    PAPER = 3;
    FillPixelBuff();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(PIXELbuff[r * 264 + c], 3);
}
