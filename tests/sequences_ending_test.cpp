// SPDX-License-Identifier: GPL-3.0-or-later
// The ending: the reward, the sunset, the black frames and the paged text.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/music.h"
#include "render/render.h"
#include "support/fixture.h"
#include "support/tune.h"

namespace {
const int kSun = 77, kHouse = 140, kWindow = 150;

// The last cavern under way, about to be completed.
void reach_the_end() {
    fx_reset();
    mus_clear();   // no tune: the text stays up until its time is out
    fx_plain_cavern(19);
    AIR[19] = 100;
    for (u8 &p : GFXsun) p = kSun;
    for (u8 &p : GFXhouse) p = kHouse;
    for (int k = 0; k < 19; ++k)
        for (int i = 0; i < 256; ++i) GFXwin[k * 256 + i] = static_cast<u8>(kWindow + k);
    for (int i = 64; i < 6144; ++i) fontb[i] = 1;   // every glyph but the space solid
    LEVEL = 19;
    RestartCavern();
    MODE = 2;
    StartEnding();
}

// Rows of the sun's colour in the columns it covers: {first, last}, or {-1, -1}.
std::pair<int, int> sun_rows() {
    int first = -1, last = -1;
    for (int y = 0; y < 128; ++y)
        for (int x = 60; x < 84; ++x)
            if (gr_gfx_getpixel(x, y) == kSun) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

// The page now on screen matches the text: letters in INK, spaces in 0.
void expect_page_shown(int first_line) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 32; ++j) {
            const bool letter = EndText[(first_line + i) * 32 + j] != ' ';
            ASSERT_EQ(gr_gfx_getpixel(8 * j + 3, 88 + 8 * i + 3), letter ? INK : 0)
                << "line " << first_line + i << " column " << j;
        }
}
}  // namespace

TEST(Ending, RewardSunsetClearAndPagedText) {
    reach_the_end();
    SCORE = 4900;
    HISCORE = 5000;
    const u8 air = cAIR;

    // The reward: one pass with the count-down, the high score right after it.
    DoGame();
    EXPECT_EQ(LASTm, 1);
    int countdown = 0;
    for (const HlSound &s : hl_sound_log()) countdown += s.op == "jump";
    EXPECT_GE(countdown, 1);
    EXPECT_LT(countdown, air - 32 + 1) << "DrawAir takes some of the air itself";
    EXPECT_EQ(SCORE, 4900u + 9u * countdown);
    EXPECT_EQ(HISCORE, SCORE);
    ASSERT_GE(hl_sound_log().size(), 2u);
    EXPECT_EQ(hl_sound_log().back().op, "playmod");
    EXPECT_EQ(hl_sound_log().back().arg, 32);
    EXPECT_FALSE(hl_muted());

    // The sunset: 256 passes, the sun sinking behind row 48.
    int fade_passes = 0;
    while (LASTm == 1 && fade_passes < 1000) {
        DoGame();
        ++fade_passes;
        const auto rows = sun_rows();
        if (SUNh > 0) {
            ASSERT_EQ(rows.first, SUNy) << "pass " << fade_passes;
            ASSERT_EQ(rows.second, 47) << "pass " << fade_passes;
        } else {
            EXPECT_EQ(rows.first, -1) << "nothing of the sun is left";
        }
    }
    EXPECT_EQ(fade_passes, 256);
    EXPECT_EQ(SUNh, 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(hl_shown_palette()[i], 0) << "faded to black";

    // Two black frames, then the main palette again.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(LASTm, 2);
        DoGame();
        for (int i = 0; i < hl_width() * hl_height(); ++i) ASSERT_EQ(hl_shown()[i], 0);
    }
    EXPECT_EQ(LASTm, 3);
    EXPECT_EQ(std::memcmp(hl_palette(), PALmain, 768), 0);

    // The house and the text.
    std::vector<u8> pages;                 // TEXTpoint of each new page, in order
    std::map<int, int> held, faded_in;     // passes per page in the hold and fade-in states
    for (int pass = 1; pass <= 6600; ++pass) {
        const u8 state = TEXTm, point = TEXTpoint;
        DoGame();
        ASSERT_EQ(GAMEm, 5);
        if (pages.empty() || pages.back() != TEXTpoint) pages.push_back(TEXTpoint);
        if (state == 1) ++held[point];
        if (state == 0) ++faded_in[point];
        if (pass == 1) {
            EXPECT_EQ(INK, 127) << "the first frame is in the ramp's darkest entry";
            expect_page_shown(0);
            EXPECT_EQ(gr_gfx_getpixel(176, 0), kHouse);
            EXPECT_EQ(gr_gfx_getpixel(207, 31), kHouse);
        }
        if (pass <= 200) {
            // The window steps through images 1..16, one every sixth pass.
            ASSERT_EQ(gr_gfx_getpixel(184, 8), kWindow + (pass / 6) % 16 + 1) << "pass " << pass;
            ASSERT_EQ(gr_gfx_getpixel(199, 23), kWindow + (pass / 6) % 16 + 1) << "pass " << pass;
        }
        if (pass == 96) {
            EXPECT_EQ(gr_gfx_getpixel(184, 8), kWindow + 1);
        }
    }
    std::vector<u8> expected_pages;
    for (int p = 0; p <= 84; p += 3) expected_pages.push_back(static_cast<u8>(p));
    EXPECT_EQ(pages, expected_pages);
    EXPECT_EQ(held[0], 100);
    EXPECT_EQ(held[9], 250);
    EXPECT_EQ(held[84], 0) << "the last page is never held";
    EXPECT_EQ(faded_in[0], 63);
    EXPECT_EQ(faded_in[3], 63);

    // The last page stays lit at full brightness.
    EXPECT_EQ(TEXTpoint, 84);
    EXPECT_EQ(TEXTm, 0);
    EXPECT_EQ(TEXTink, 63);
    EXPECT_EQ(INK, 112);
    expect_page_shown(84);
    EXPECT_GT(faded_in[84], 400) << "the last page has stood a long time";
}

TEST(Ending, StartedInAnotherCavernTheSunsetLastsAsLong) {
    reach_the_end();
    fx_plain_cavern(5);
    LEVEL = 5;
    RestartCavern();
    LASTm = 0;
    DoGame();
    ASSERT_EQ(SUNm, 0);
    int passes = 0;
    while (LASTm == 1 && passes < 1000) {
        DoGame();
        ++passes;
        ASSERT_EQ(sun_rows().first, -1) << "no sun outside the last cavern";
    }
    EXPECT_EQ(passes, 256);
}

TEST(Ending, ReturnsToTheTitleWhenTheTuneReachesItsClose) {
    // The ending's section lasts two beats, 60 retraces, well inside the sunset.
    const std::vector<u8> tune = fx_midi({{0, fx_marker(32)}, {0, {0x90, 60, 100}}, {96, {0x80, 60, 0}},
                                       {192, fx_marker(17)}, {288, {0x90, 64, 100}}, {384, {0x80, 64, 0}}});
    reach_the_end();
    ASSERT_TRUE(mus_load_bytes(tune.data(), tune.size()));
    int passes = 0;
    while (MODE == 2 && passes < 1000) {
        DoGame();
        ++passes;
        if (LASTm < 3) {
            ASSERT_EQ(MODE, 2) << "the sunset runs to its end whatever the tune";
        }
    }
    EXPECT_EQ(passes, 1 + 256 + 2 + 1) << "the first text frame sees the close";
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(TITLEm, 0);
    EXPECT_EQ(GAMEm, 0);
    EXPECT_EQ(hl_sound_log().back().op, "stopmod");
    mus_clear();
}

TEST(Ending, WithoutATuneEndsAsLongAfterTheLastPageAsWithTheGamesTune) {
    const char *build = std::getenv("GROTTAN_BUILD_DIR");
    const std::string game_tune = std::string(build ? build : ".") + "/game.mid";
    const u8 not_a_tune[] = {'M', 'T', 'h', 'd', 0, 0};
    struct Case {
        const char *name;
        void (*load)(const std::string &game_tune, const u8 *bad, size_t n);
    };
    const Case cases[] = {
        {"the game's tune", [](const std::string &t, const u8 *, size_t) { ASSERT_TRUE(mus_load_file(t.c_str())); }},
        {"no tune", [](const std::string &, const u8 *, size_t) { mus_clear(); }},
        {"a tune that would not load",
         [](const std::string &, const u8 *bad, size_t n) { ASSERT_FALSE(mus_load_bytes(bad, n)); }},
    };
    int with_tune = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reach_the_end();
        c.load(game_tune, not_a_tune, sizeof not_a_tune);
        int passes = 0, on_last_page = 0;
        while (MODE == 2 && passes < 20000) {
            const bool last_page = LASTm == 3 && TEXTpoint == 84;
            DoGame();
            ++passes;
            on_last_page += last_page;
        }
        EXPECT_EQ(MODE, 0) << "back to the title";
        EXPECT_EQ(GAMEm, 0);
        EXPECT_EQ(TEXTpoint, 84) << "every page was shown";
        EXPECT_GT(on_last_page, 300) << "the last page stood a while";
        if (with_tune < 0)
            with_tune = on_last_page;
        else
            EXPECT_EQ(on_last_page, with_tune);
    }
    mus_clear();
}
