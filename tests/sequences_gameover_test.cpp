// SPDX-License-Identifier: GPL-3.0-or-later
// The game-over scene: the boot, the running letters, the high score.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "support/fixture.h"

namespace {
const int kPlinth = 90, kBoot = 91, kBootTop = 92, kMiner = 93;

// The game has just lost its last life in a plain cavern.
void lose_last_life(u32 score, u32 hiscore) {
    fx_reset();
    fx_plain_cavern(0);
    CopyLevelInfo();
    // Images with a hole in the middle, so the opaque drawing shows.
    for (int i = 0; i < 256; ++i) {
        const bool hole = (i / 16) % 16 == 8 && i % 16 == 8;
        GFXover[i] = hole ? 0 : kPlinth;
        GFXover[256 + i] = hole ? 0 : (i < 16 ? kBootTop : kBoot);
        GFXpobby[2 * 256 + i] = hole ? 0 : kMiner;
        GFXpobby[i] = kMiner;   // the lives row's frame, which must not show
    }
    LIVES = 3;
    // Every glyph but the space a solid block, so a letter shows its INK.
    for (int i = 64; i < 6144; ++i) fontb[i] = 1;
    SCORE = score;
    HISCORE = hiscore;
    MODE = 2;
    GAMEm = 4;
    OVERm = 0;
}

// Pixel of the bitmap in play-screen coordinates.
int pixel(int x, int y) { return gr_gfx_getpixel(x, y); }
}  // namespace

TEST(GameOver, SceneBootAndLettersRunTheirCourse) {
    lose_last_life(500, 100);
    std::vector<u8> states;
    std::vector<std::vector<int>> letter_colours;
    std::vector<u8> bg_red;
    while (GAMEm == 4 && states.size() < 1000) {
        states.push_back(OVERm);
        DoGame();
        if (states.size() == 1) {
            // The set-up: the scene on colour 0, the cavern area in 254.
            EXPECT_EQ(pixel(0, 0), 254);
            EXPECT_EQ(pixel(255, 127), 254);
            EXPECT_EQ(pixel(4, 172), 0) << "no lives row";
            EXPECT_EQ(pixel(120, 96), kMiner);
            EXPECT_EQ(pixel(128, 104), 254) << "the miner's empty pixel is opaque";
            EXPECT_EQ(pixel(120, 112), kPlinth);
            EXPECT_EQ(pixel(128, 120), 254);
            EXPECT_EQ(pixel(120, 0), kBootTop);
            EXPECT_EQ(pixel(120, 1), kBoot);
        }
        if (states.back() == 1) bg_red.push_back(hl_shown_palette()[3 * 254]);
        if (states.back() == 2) {
            std::vector<int> c;
            for (int col : {10, 11, 12, 13, 18, 19, 20, 21}) c.push_back(pixel(8 * col, 48));
            letter_colours.push_back(c);
        }
    }
    ASSERT_EQ(states.size(), 1u + 97u + 201u) << "set-up, boot, text";
    EXPECT_EQ(std::count(states.begin(), states.end(), 1), 97);
    EXPECT_EQ(BOOTy, 97);

    // The boot rests on the miner's place; its top row left a trail above.
    EXPECT_EQ(pixel(120, 96), kBootTop);
    EXPECT_EQ(pixel(120, 97), kBoot);
    EXPECT_EQ(pixel(128, 104), 254);
    for (int y = 0; y < 96; ++y) ASSERT_EQ(pixel(125, y), kBootTop) << "trail at row " << y;
    EXPECT_EQ(pixel(120, 112), kPlinth);

    // The tone rises with the boot: BOOTy squared + 4000 for rows 0..96.
    std::vector<long> tones;
    for (const HlSound &s : hl_sound_log())
        if (s.op == "jump") tones.push_back(s.arg);
    ASSERT_EQ(tones.size(), 97u);
    for (size_t y = 0; y < tones.size(); ++y) ASSERT_EQ(tones[y], static_cast<long>(y * y + 4000)) << y;

    // The background colour runs, then goes black with the boot at rest.
    ASSERT_EQ(bg_red.size(), 97u);
    int changes = 0;
    for (size_t i = 1; i + 1 < bg_red.size(); ++i) changes += bg_red[i] != bg_red[i - 1];
    EXPECT_GT(changes, 50);
    for (int i = 720; i < 768; ++i) ASSERT_EQ(PALover[i], 0) << i;

    // The letter colours run along the words, one letter a frame.
    ASSERT_EQ(letter_colours.size(), 201u);
    EXPECT_EQ(letter_colours[0], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(letter_colours[1], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(letter_colours[2], (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6}));

    // Back to the title, and the next game starts afresh.
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(TITLEm, 0);
    EXPECT_EQ(DEMOm, 0);
    EXPECT_EQ(GAMEm, 0);
    EXPECT_EQ(OVERm, 0);
}

TEST(GameOver, HighScoreOnlyForAStrictlyGreaterScore) {
    struct Case {
        u32 score, hiscore, after;
    };
    const Case cases[] = {
        {100, 500, 500},
        {500, 500, 500},
        {501, 500, 501},
        {0x80000000u, 5, 0x80000000u},   // compared unsigned
    };
    for (const Case &c : cases) {
        lose_last_life(c.score, c.hiscore);
        for (int pass = 0; pass < 298; ++pass) DoGame();
        EXPECT_EQ(HISCORE, c.hiscore) << "not before the last text frame";
        DoGame();
        EXPECT_EQ(GAMEm, 0);
        EXPECT_EQ(HISCORE, c.after) << c.score << " against " << c.hiscore;
    }
}
