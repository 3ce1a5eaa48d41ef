// SPDX-License-Identifier: GPL-3.0-or-later
// The window losing the focus: the game pauses as its pause keys pause it,
// no key stays held, and it goes on only as a pause does.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keybind.h"
#include "platform/keys.h"
#include "shell/replay.h"
#include "support/fixture.h"

namespace {

void Hold(const std::vector<int> &keys) {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
}

void Pass() { fx_pass(); }

bool AnyKeyInSnapshot() {
    for (int k = 1; k < GRK_COUNT; ++k)
        if (gr_keys[k]) return true;
    return false;
}

void StartGame() { ASSERT_TRUE(fx_start_game()); }

}  // namespace

TEST(FocusPause, PausesLetsGoOfEveryKeyAndGoesOnAsAPauseDoes) {
    StartGame();
    Hold({GRK_O});
    gr_keyb_update();
    for (int i = 0; i < 4; ++i) Pass();
    const u16 walked_to = cPOBBYx;
    ASSERT_LT(walked_to, 128);   // O walks him left

    hl_focus(false);
    gr_keyb_update();
    EXPECT_EQ(gr_keys[GRK_O], 0);   // let go at once
    EXPECT_EQ(gr_keys[GRK_A], 1);   // and the pause key held for the game
    Pass();
    EXPECT_EQ(PAUSE, 1);
    EXPECT_FALSE(AnyKeyInSnapshot());   // the pause key let go once taken
    const u16 paused_at = cPOBBYx;
    const u32 frames = PLAYframe, retraces = hl_retraces();
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(PAUSE, 1);
    EXPECT_EQ(PLAYframe, frames);
    EXPECT_EQ(hl_retraces(), retraces);

    hl_focus(true);   // coming back is not enough
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(PAUSE, 1);
    Hold({GRK_A, GRK_SPACE});   // nor another key with a pause key down
    gr_keyb_update();
    Pass();
    EXPECT_EQ(PAUSE, 1);
    Hold({GRK_SPACE});
    gr_keyb_update();
    Pass();
    EXPECT_EQ(PAUSE, 0);
    Hold({});
    gr_keyb_update();
    for (int i = 0; i < 12; ++i) Pass();
    EXPECT_EQ(PAUSE, 0);
    EXPECT_GT(PLAYframe, frames);
    EXPECT_EQ(cPOBBYx, paused_at);   // O was not left held: he stands
}

TEST(FocusPause, OnlyAGameInPlayIsPausedButKeysAreAlwaysLetGo) {
    struct Case {
        const char *name;
        u8 mode, gamem, pause;
        bool pause_key_held;   // in the snapshot after the focus loss
    } cases[] = {
        {"playing", 2, 1, 0, true},
        {"already paused", 2, 1, 1, false},
        {"title", 0, 0, 0, false},
        {"demo", 1, 1, 0, false},
        {"loading screen", 3, 0, 0, false},
        {"the miner dying", 2, 2, 0, false},
        {"game over", 2, 4, 0, false},
        {"ending", 2, 5, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fx_reset();
        MODE = c.mode;
        GAMEm = c.gamem;
        PAUSE = c.pause;
        Hold({GRK_P, GRK_SPACE, GRK_ENTER});
        gr_keyb_update();
        ASSERT_EQ(gr_keys[GRK_P], 1);
        hl_focus(false);
        gr_keyb_update();
        for (int k = 1; k < GRK_COUNT; ++k)
            EXPECT_EQ(gr_keys[k], (k == GRK_A && c.pause_key_held) ? 1 : 0) << gr_key_name(k);
        EXPECT_EQ(PAUSE, c.pause);   // the game itself pauses, from the key
        // The held keys stay up until they are pressed again.
        hl_focus(true);
        MODE = 0;
        gr_keyb_update();
        EXPECT_FALSE(AnyKeyInSnapshot());
    }
}

TEST(FocusPause, APadIsNotHeardWithoutTheFocus) {
    fx_reset();
    MODE = 0;
    PadState pad{};
    hl_set_pads(&pad, 1);
    gr_keyb_update();
    pad.button[PADB_SOUTH] = true;
    pad.axis[PADA_LEFTX] = 32767;
    hl_set_pads(&pad, 1);
    hl_focus(false);
    gr_keyb_update();
    EXPECT_FALSE(AnyKeyInSnapshot());
    EXPECT_EQ(gr_keyb_pressed(255), 0);   // would otherwise end a pause
    hl_focus(true);
    gr_keyb_update();
    EXPECT_EQ(gr_keyb_pressed(57), 1);
    EXPECT_EQ(gr_keyb_pressed(17), 1);
}

TEST(FocusPause, ARecordingHoldsThePauseAsAKey) {
    StartGame();
    char path[] = "/tmp/grottan-focus-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    replay_record_to(path);
    Hold({GRK_P});
    gr_keyb_update();
    Pass();
    hl_focus(false);
    gr_keyb_update();
    Pass();
    Pass();
    ASSERT_EQ(PAUSE, 1);
    replay_clear();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    const std::string t = text.str();
    // P down, then at the focus loss P up and A down, then A up once paused.
    const size_t p_down = t.find("+P"), p_up = t.find("-P"), a_down = t.find("+A"), a_up = t.find("-A");
    ASSERT_NE(p_down, std::string::npos) << t;
    ASSERT_NE(a_down, std::string::npos) << t;
    ASSERT_NE(a_up, std::string::npos) << t;
    EXPECT_LT(p_down, p_up);
    EXPECT_EQ(t.rfind('\n', p_up), t.rfind('\n', a_down)) << t;   // on one line
    EXPECT_LT(a_down, a_up);
}
