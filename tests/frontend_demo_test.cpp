// SPDX-License-Identifier: GPL-3.0-or-later
// The attract-mode demo: the caverns in turn, 61 frames each, left on any key.
#include <gtest/gtest.h>
#include <vector>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/fixture.h"

namespace {
// Twenty plain caverns, each named after its number, with a guardian on patrol.
void demo_fixture(u8 kwarn) {
    fx_reset();
    for (int level = 0; level < NUM_CAVERNS; ++level) {
        fx_plain_cavern(level);
        title[level][0] = static_cast<u8>('A' + level);
        HROBOx[level][0] = 40;
        HROBOy[level][0] = 104;
        HROBOmin[level][0] = 40;
        HROBOmax[level][0] = 200;
        HROBOs[level][0] = 1;
        HROBOd[level][0] = 0;
        HROBOink[level][0] = 3;
    }
    KWARN = kwarn;
    SPEED = 1;
    MODE = 1;
    DEMOm = 0;
}

struct Shown {
    int level;        // from the cavern's name
    int frames;       // RunDemo passes
    bool moved;       // the guardian moved
};
}  // namespace

TEST(Demo, ShowsEveryCavernInTurnForSixtyOneFrames) {
    // With the other level-set selector the demo would ask for caverns
    // 20..39, which do not exist; it shows 0..19 in the same order.
    for (u8 kwarn : {0, 1}) {
        demo_fixture(kwarn);
        std::vector<Shown> shown;
        u16 start_x = 0;
        for (int call = 0; call < 21 * 63 && shown.size() <= 20; ++call) {
            const u8 state = DEMOm;
            DoDemo();
            ASSERT_LT(LEVEL, NUM_CAVERNS);
            if (state != 1) {
                shown.push_back({cTITLE[0] - 'A', 0, false});
                start_x = cHROBOx[0];
                ASSERT_EQ(DEMOm, 1);
            } else {
                ++shown.back().frames;
                shown.back().moved |= cHROBOx[0] != start_x;
            }
            if (state == 1) {
                EXPECT_EQ(cPOBBYy, 128) << "the miner stands below the cavern";
            }
        }
        ASSERT_EQ(shown.size(), 21u);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(shown[i].level, i) << "KWARN " << int(kwarn);
            EXPECT_EQ(shown[i].frames, 61) << "cavern " << i;
            EXPECT_TRUE(shown[i].moved) << "cavern " << i;
        }
        EXPECT_EQ(shown[20].level, 0) << "after the last cavern the first again";
        EXPECT_EQ(MODE, 1);
    }
}

TEST(Demo, FrameTimesAndTheKeyThatEndsIt) {
    demo_fixture(0);
    DoDemo();   // the set-up
    const u32 before = hl_retraces();
    DoDemo();
    EXPECT_EQ(hl_retraces() - before, SPEED + 1u) << "a demo frame lasts SPEED + 1 retraces";
    EXPECT_EQ(MODE, 1);

    // A key held when the demo starts ends it after its first frame.
    demo_fixture(0);
    hl_set_key(GRK_A, true);
    DoDemo();
    EXPECT_EQ(MODE, 1) << "the set-up does not look at the keys";
    DoDemo();
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(TITLEm, 0);
    EXPECT_EQ(DEMOp, 1);
    EXPECT_EQ(hl_sound_log().back().op, "stopmod");
}
