// SPDX-License-Identifier: GPL-3.0-or-later
// The cheat code typed during play, cavern selection and the lives refill.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/fixture.h"

namespace {
// Twenty plain caverns told apart by their names, and a game under way.
void start_game() {
    fx_reset();
    for (int level = 0; level < NUM_CAVERNS; ++level) {
        fx_plain_cavern(level);
        title[level][0] = static_cast<u8>('A' + level);
    }
    cheat_lives = 3;
    MODE = 2;
    GAMEm = 0;
    DoGame();   // the set-up
    ASSERT_EQ(GAMEm, 1);
}

// One frame of play with exactly these keys down.
void frame(const std::vector<int> &keys) {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
    DoGame();
}

// Each key pressed for one frame and released the next.
void type(const std::vector<int> &keys) {
    for (int k : keys) {
        frame({k});
        frame({});
    }
}

const std::vector<int> kCode = {GRK_4, GRK_1, GRK_7, GRK_3, GRK_5, GRK_0};
}  // namespace

TEST(CheatCode, EntryCountsOnReleaseAndStartsAgainOnAnyOtherKey) {
    struct Case {
        const char *name;
        std::vector<int> typed;
        std::vector<int> held;   // held down through all the typing
        int cheat;
    };
    const Case cases[] = {
        {"the code", kCode, {}, 1},
        {"a wrong key after three digits", {GRK_4, GRK_1, GRK_7, GRK_9, GRK_3, GRK_5, GRK_0}, {}, 0},
        {"a digit typed twice", {GRK_4, GRK_4, GRK_1, GRK_7, GRK_3, GRK_5, GRK_0}, {}, 0},
        {"a movement key held", kCode, {GRK_P}, 0},
        {"the last digit missing", {GRK_4, GRK_1, GRK_7, GRK_3, GRK_5}, {}, 0},
    };
    for (const Case &c : cases) {
        start_game();
        for (size_t i = 0; i < c.typed.size(); ++i) {
            std::vector<int> down = c.held;
            down.push_back(c.typed[i]);
            frame(down);
            EXPECT_EQ(CHEAT, 0) << c.name << ": nothing counts while the key is down";
            frame(c.held);
            if (i + 1 < c.typed.size()) {
                EXPECT_EQ(CHEAT, 0) << c.name << " after key " << i;
            }
        }
        EXPECT_EQ(CHEAT, c.cheat) << c.name;
    }

    // After a wrong key the code typed again from the start still works.
    start_game();
    type({GRK_4, GRK_1, GRK_7, GRK_SPACE});
    EXPECT_EQ(CHEATp, 0);
    type(kCode);
    EXPECT_EQ(CHEAT, 1);

    // A count the entry cannot reach (a state restored from outside) starts it again.
    start_game();
    CHEATp = 200;
    frame({GRK_4});
    EXPECT_EQ(CHEATp, 0);
    frame({});
    type({GRK_1, GRK_7, GRK_3, GRK_5, GRK_0});
    EXPECT_EQ(CHEAT, 1);

    // Holding the expected digit together with another key does no harm.
    start_game();
    for (int k : kCode) {
        frame({k});
        frame({k, GRK_SPACE});
        frame({});
    }
    EXPECT_EQ(CHEAT, 1);
}

TEST(CheatCode, DigitsChooseTheCavernAndRefillTheLives) {
    struct Case {
        std::vector<int> digits;   // held with 6
        int level;
    };
    const Case cases[] = {
        {{}, 0},
        {{GRK_1}, 1},
        {{GRK_1, GRK_2}, 3},
        {{GRK_3, GRK_4}, 12},
        {{GRK_1, GRK_2, GRK_5}, 19},
        {{GRK_4, GRK_5}, 0},                          // 24
        {{GRK_1, GRK_2, GRK_3, GRK_4, GRK_5}, 0},     // 31
    };
    for (const Case &c : cases) {
        start_game();
        type(kCode);
        ASSERT_EQ(CHEAT, 1);
        SCORE = 1234;
        LIVES = 2;
        std::vector<int> down = c.digits;
        frame(down);   // the digits alone choose nothing
        EXPECT_EQ(LEVEL, 0);
        hl_clear_sound_log();
        down.push_back(GRK_6);
        frame(down);
        EXPECT_EQ(LEVEL, c.level) << "digits " << c.digits.size();
        EXPECT_EQ(cTITLE[0], 'A' + c.level) << "the chosen cavern was started afresh";
        EXPECT_EQ(SCORE, 1234u);
        EXPECT_EQ(LIVES, 2);
        EXPECT_EQ(GAMEm, 1);
        const auto &log = hl_sound_log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0].op, "stopmod");
        EXPECT_EQ(log[1].op, "playmod");
        EXPECT_EQ(log[1].arg, c.level == 19 ? 22 : 0) << "the tune of the chosen cavern";
    }

    // Only 7, 8 and 0 all together refill the lives.
    start_game();
    type(kCode);
    LIVES = 1;
    frame({GRK_7, GRK_8});
    frame({GRK_8, GRK_0});
    EXPECT_EQ(LIVES, 1);
    frame({GRK_7, GRK_8, GRK_0});
    EXPECT_EQ(LIVES, 12);

    // Before the code, 6 and the refill keys do nothing.
    start_game();
    LIVES = 1;
    frame({GRK_1, GRK_2, GRK_6});
    frame({GRK_7, GRK_8, GRK_0});
    EXPECT_EQ(LEVEL, 0);
    EXPECT_EQ(LIVES, 1);
}

TEST(CheatCode, StaysOnForTheNextGame) {
    start_game();
    type(kCode);
    ASSERT_EQ(CHEAT, 1);
    frame({GRK_ESC});
    ASSERT_EQ(MODE, 0);
    ASSERT_EQ(GAMEm, 0);
    MODE = 2;
    frame({});   // a new game is set up
    EXPECT_EQ(CHEAT, 1);
    frame({GRK_1, GRK_2, GRK_6});
    EXPECT_EQ(LEVEL, 3);
}
