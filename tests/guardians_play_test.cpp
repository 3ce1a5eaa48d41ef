// SPDX-License-Identifier: GPL-3.0-or-later
// Guardians inside the real frame of play: contact with the miner through
// the mask, the lair guardian seeing the last key, the beam's drain on air.
#include <gtest/gtest.h>
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "support/fixture.h"

namespace {

// Starts cavern `level` through the ordinary cavern start, ready to play.
void StartCavern(int level) {
    LEVEL = static_cast<u8>(level);
    RestartCavern();
    GAMEm = 1;
}

// A miner whose every frame is opaque in columns 0-7 and clear in 8-15.
void HalfOpaqueMiner() {
    for (int f = 0; f < 16; ++f)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) GFXpobby[f * 256 + r * 16 + c] = c < 8 ? 3 : 0;
}

}  // namespace

struct ContactCase {
    const char *name;
    int guardian_col, guardian_row;   // where the guardian's single pixel lies in the miner's box
    bool dies;
};

TEST(GuardianContact, OnlyAGuardianPixelUnderAnOpaqueMinerPixelKills) {
    const ContactCase cases[] = {
        {"under an opaque pixel", 0, 0, true},
        {"under the last opaque column", 7, 15, true},
        {"under a transparent pixel", 8, 0, false},
        {"under the far transparent corner", 15, 15, false},
    };
    for (const ContactCase &t : cases) {
        SCOPED_TRACE(t.name);
        fx_reset();
        fx_plain_cavern(0);
        // One standing guardian with a single pixel, placed over the miner at (32, 104).
        HROBOx[0][0] = 32; HROBOy[0][0] = 104; HROBOs[0][0] = 2; HROBOink[0][0] = 2;
        HROBOmin[0][0] = 0; HROBOmax[0][0] = 200; HROBOgfx[0][0] = 1;
        HalfOpaqueMiner();
        GFXhrobo[256 + t.guardian_row * 16 + t.guardian_col] = 5;
        StartCavern(0);
        ASSERT_EQ(cPOBBYm, 0);   // the set-up draws the miner before the guardians
        fx_play_frames(1);
        EXPECT_EQ(cPOBBYm == 6, t.dies);
        // Where they overlap the guardian stays visible: the miner is drawn only over paper.
        EXPECT_EQ(gr_gfx_getpixel(32 + t.guardian_col, 104 + t.guardian_row), 5 + 16);
        fx_play_frames(1);
        EXPECT_EQ(GAMEm == 2, t.dies);
    }
}

TEST(LairGuardianInPlay, ChangesModeTheFrameAfterTheLastKeyIsTaken) {
    fx_reset();
    fx_plain_cavern(4);
    KEYx[4][0] = 80; KEYy[4][0] = 112; KEYs[4][0] = 1;
    StartCavern(4);
    fx_play_frames(3);
    ASSERT_EQ(cKEYs[0], 1);
    ASSERT_EQ(GORBLEm, 0);
    // Put the miner on the key; he takes it in his step of the next frame,
    // after the guardian has already moved.
    cPOBBYx = 80;
    fx_play_frames(1);
    ASSERT_EQ(cKEYs[0], 0);
    EXPECT_EQ(GORBLEm, 0);
    EXPECT_EQ(GORBLEc, 7);
    const u16 y = GORBLEy;
    fx_play_frames(1);
    EXPECT_EQ(cEXITm, 1);
    EXPECT_EQ(GORBLEm, 1);
    EXPECT_EQ(GORBLEc, 1);
    EXPECT_EQ(GORBLEy, y + 1);
}

struct AirRate {
    const char *name;
    u16 miner_x;
    int units_in_40_frames;
};

TEST(SolarBeamInPlay, AMinerInTheBeamLosesAirFourTimesAsFast) {
    const AirRate cases[] = {
        {"standing in the beam", 184, 20},
        {"standing beside it", 168, 5},
    };
    for (const AirRate &t : cases) {
        SCOPED_TRACE(t.name);
        fx_reset();
        fx_plain_cavern(18);
        map[18][23] = CELL_EMPTY;   // let the beam in through the roof
        POBBYsx[18] = t.miner_x;
        StartCavern(18);
        ASSERT_EQ(SPGx[14], 23);    // down column 23 to row 14
        ASSERT_EQ(SPGy[14], 14);
        const u8 before = cAIR;
        fx_play_frames(40);
        EXPECT_EQ(cPOBBYx, t.miner_x);
        EXPECT_EQ(cPOBBYm, 0);
        EXPECT_EQ(before - cAIR, t.units_in_40_frames);
    }
}
