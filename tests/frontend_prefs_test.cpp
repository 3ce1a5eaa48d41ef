// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences screen: its frame, the options stepped on release, Esc.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "render/render.h"
#include "support/fixture.h"

namespace {
// The preferences screen opened from the title, with a small font whose
// glyphs are solid blocks (the space empty), so each cell shows its ink.
void open_prefs(const char *name = "set0.lev") {
    fx_reset();
    for (int i = 64; i < 4608; ++i) fonts[i] = 1;
    std::memset(dataname, 0, sizeof dataname);
    std::strncpy(dataname, name, sizeof dataname - 1);
    SPEED = 2;
    MUSICtype = 0;
    MODE = 0;
    TITLEm = 4;
    PREFSm = 0;
    Titles();
    ASSERT_EQ(PREFSm, 1);
}

// One pass with exactly these keys down.
void pass(const std::vector<int> &keys) {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
    Titles();
}

// Ink of n small-font cells from (col, 29), 0 for an empty cell.
std::vector<int> cells(int col, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(gr_gfx_getpixel(4 * (col + i), 6 * 29));
    return out;
}

// What a value text looks like in cells: its ink where a letter is, else 0.
std::vector<int> looks(const char *text, int ink) {
    std::vector<int> out;
    for (const char *c = text; *c; ++c) out.push_back(*c == ' ' ? 0 : ink);
    return out;
}
}  // namespace

TEST(Preferences, FrameRunsItsColoursClockwise) {
    open_prefs();
    // The outer ring from the top left corner, colours 240..254 over and over.
    std::vector<std::pair<int, int>> ring;
    for (int c = 0; c <= 31; ++c) ring.push_back({c, 0});
    for (int r = 1; r <= 23; ++r) ring.push_back({31, r});
    for (int c = 30; c >= 0; --c) ring.push_back({c, 23});
    for (int r = 22; r >= 1; --r) ring.push_back({0, r});
    ASSERT_EQ(ring.size(), 108u);
    for (size_t i = 0; i < ring.size(); ++i)
        ASSERT_EQ(gr_gfx_getpixel(8 * ring[i].first + 4, 8 * ring[i].second + 4), 240 + static_cast<int>(i % 15))
            << "cell " << i;
    EXPECT_EQ(gr_gfx_getpixel(8, 8), 0) << "inside the frame";
    // Each pass moves the colours 240..254 one place.
    const u8 before = PALover[3 * 241];
    pass({});
    EXPECT_EQ(PALover[3 * 240], before);
    EXPECT_EQ(std::memcmp(hl_palette(), PALover, 768), 0);
    EXPECT_EQ(hl_sound_log().front().op, "playmod");
    EXPECT_EQ(hl_sound_log().front().arg, 18);
}

TEST(Preferences, SpeedAndMelodyStepWhenTheirKeyIsLetGo) {
    struct Case {
        int key;
        u8 *value;
        int column;
        std::vector<u8> steps;   // the value after each release
    };
    const Case cases[] = {
        {GRK_F2, &SPEED, 16, {3, 4, 0, 1, 2}},
        {GRK_F4, &MUSICtype, 40, {1, 0}},
    };
    struct Shown {
        const char *text;
        int ink;
    };
    const Shown speed[] = {{" SILLY! ", 1}, {"  HARD  ", 3}, {"  1997  ", 4}, {"ORIGINAL", 7}, {" BORING ", 5}};
    const Shown melody[] = {{"  1997  ", 4}, {"ORIGINAL", 7}};
    for (const Case &c : cases) {
        open_prefs();
        const Shown *table = c.key == GRK_F2 ? speed : melody;
        const u8 start = *c.value;
        EXPECT_EQ(cells(c.column, 8), looks(table[start].text, table[start].ink));
        for (u8 expected : c.steps) {
            const u8 was = *c.value;
            pass({c.key});
            pass({c.key});
            EXPECT_EQ(*c.value, was) << "nothing while the key is held";
            pass({});
            ASSERT_EQ(*c.value, expected);
            EXPECT_EQ(cells(c.column, 8), looks(table[expected].text, table[expected].ink))
                << "value " << int(expected);
        }
        EXPECT_EQ(*c.value, start) << "back to the start";
    }
}

TEST(Preferences, F3ChangesNothingAndEscRebuildsTheTitle) {
    open_prefs();
    pass({});
    const std::vector<u8> before(hl_framebuffer(), hl_framebuffer() + 320 * 240);
    pass({GRK_F3});
    pass({});
    pass({GRK_F1});   // F1 means nothing here
    EXPECT_EQ(std::vector<u8>(hl_framebuffer(), hl_framebuffer() + 320 * 240), before);
    EXPECT_EQ(SPEED, 2);
    EXPECT_EQ(MUSICtype, 0);
    EXPECT_EQ(TITLEm, 4);
    EXPECT_EQ(cells(28, 8), looks("set0.lev", 7));
    hl_clear_sound_log();
    pass({GRK_ESC});
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(TITLEm, 0);
    ASSERT_FALSE(hl_sound_log().empty());
    EXPECT_EQ(hl_sound_log().front().op, "stopmod");
    pass({});
    EXPECT_EQ(TITLEm, 1) << "the title is built again";
    EXPECT_EQ(hl_sound_log().back().op, "unmute");
}

TEST(Preferences, LongLevelSetNameRunsUnderTheMelody) {
    open_prefs("caverns/of/the/deep.lev");   // 23 characters: columns 28..50
    std::vector<int> expected = looks("caverns/of/t", 7);      // columns 28..39
    const std::vector<int> melody = looks("  1997  ", 4);      // columns 40..47
    expected.insert(expected.end(), melody.begin(), melody.end());
    const std::vector<int> rest = looks("lev", 7);             // columns 48..50
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(cells(28, 23), expected);
    pass({});
    EXPECT_EQ(cells(28, 23), expected) << "and again on every pass";
}
