// SPDX-License-Identifier: GPL-3.0-or-later
// The conveyor belt: boarding it every way, being carried, walking against
// it, leaving it at its end, and jumps that travel with it.
#include <gtest/gtest.h>
#include <vector>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "player/player.h"
#include "support/fixture.h"
#include "support/miner_cave.h"

namespace {

// The belt: cells 10 to 19 of row 13 (x 80 to 159); standing on it y is 88.
const int BELT_ROW = 13, BELT_FIRST = 10, BELT_LAST = 19;
const u16 ON_BELT_Y = 88;

// The fixture box with the belt in it.
struct Cave : FxCave {
    Cave() { run(BELT_FIRST, BELT_LAST, BELT_ROW, '>'); }
    Cave &set(int col, int row, char ch) { FxCave::set(col, row, ch); return *this; }
};

// A new game with the belt running left (dir 0) or right (dir 1); the
// set-up's own step of the miner sees `held`.
void Start(const Cave &cave, u8 dir, u16 x, u16 y, u8 d, const std::vector<int> &held = {}) {
    fx_reset();
    fx_plain_cavern(0);
    fx_map_cave(0, cave);
    CONVx[0] = BELT_FIRST * 8; CONVy[0] = BELT_ROW * 8;
    CONVl[0] = BELT_LAST - BELT_FIRST + 1; CONVd[0] = dir;
    POBBYsx[0] = x; POBBYsy[0] = y; POBBYsd[0] = d;
    KEYx[0][0] = 8; KEYy[0][0] = 8; KEYs[0][0] = 1;   // keeps the exit shut
    cheat_lives = 3;
    fx_hold(held);
    GAMEm = 0;
    DoGame();
    ASSERT_EQ(GAMEm, 1);
}

const std::vector<int> kO = {GRK_O}, kP = {GRK_P}, kJump = {GRK_SPACE};

}  // namespace

TEST(Belt, FirstStepStandingOnIt) {
    // The set-up's step of the miner is taken in state 0 on the belt.
    struct Case {
        const char *name;
        u8 dir, d;
        std::vector<int> keys;
        u8 want_m, want_convm, want_d;
        int dx, dy;
    };
    const Case cases[] = {
        {"no key: carried", 0, 1, {}, 5, 0, 1, -2, 0},
        {"no key facing against: turned, not moved", 0, 0, {}, 5, 0, 1, 0, 0},
        {"key with the belt: carried", 0, 1, kO, 5, 0, 1, -2, 0},
        {"key against the belt: walks against it", 0, 0, kP, 0, 0, 0, 2, 0},
        {"key against the belt while facing along: turns", 0, 1, kP, 0, 0, 0, 0, 0},
        {"both keys: carried like no key", 0, 1, {GRK_O, GRK_P}, 5, 0, 1, -2, 0},
        {"jump alone: faces about, jumps next frame", 0, 0, kJump, 5, 1, 1, 0, 0},
        {"jump with the belt facing along: next frame", 0, 1, {GRK_O, GRK_SPACE}, 5, 1, 1, 0, 0},
        {"jump with the belt after a turn: at once", 0, 0, {GRK_O, GRK_SPACE}, 5, 1, 1, 0, -4},
        {"right-hand belt carries right", 1, 0, {}, 5, 0, 0, 2, 0},
        {"right-hand belt, walking against it", 1, 1, kO, 0, 0, 1, -2, 0},
        {"right-hand belt, jump with it after a turn", 1, 1, {GRK_P, GRK_SPACE}, 5, 1, 0, 0, -4},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Start(Cave(), t.dir, 120, ON_BELT_Y, t.d, t.keys);
        EXPECT_EQ(cPOBBYm, t.want_m);
        if (t.want_m == 5) {
            EXPECT_EQ(cCONVm, t.want_convm);
        }
        EXPECT_EQ(cPOBBYd, t.want_d);
        EXPECT_EQ(cPOBBYx, 120 + t.dx);
        EXPECT_EQ(cPOBBYy, ON_BELT_Y + t.dy);
    }
}

TEST(Belt, CarriesTwoPixelsAFrameWhateverTheKeys) {
    Start(Cave(), 0, 140, ON_BELT_Y, 1);
    u16 x = cPOBBYx;
    const std::vector<int> keys[] = {{}, kP, kO, {GRK_O, GRK_P}, kP, {}};
    for (const auto &k : keys) {
        fx_frame(k);
        x = static_cast<u16>(x - 2);
        EXPECT_EQ(cPOBBYx, x);
        EXPECT_EQ(cPOBBYm, 5);
        EXPECT_EQ(cPOBBYy, ON_BELT_Y);
    }
}

TEST(Belt, WalkingAgainstItUntilTheKeyIsLetGo) {
    Start(Cave(), 0, 100, ON_BELT_Y, 0, kP);
    for (int i = 1; i <= 5; ++i) {
        fx_frame(kP);
        EXPECT_EQ(cPOBBYx, 102 + 2 * i);
        EXPECT_EQ(cPOBBYm, 0);
    }
    fx_frame();   // let go: the belt takes him, turning him first
    EXPECT_EQ(cPOBBYm, 5);
    EXPECT_EQ(cPOBBYd, 1);
    EXPECT_EQ(cPOBBYx, 112);
    fx_frame();
    EXPECT_EQ(cPOBBYx, 110);
}

TEST(Belt, TheEndOfTheBelt) {
    // Open space beyond the end: carried off, on foot that frame, falling the next.
    Start(Cave(), 0, 86, ON_BELT_Y, 1);
    for (int i = 0; i < 6; ++i) {
        fx_frame();
        EXPECT_EQ(cPOBBYm, 5);
    }
    EXPECT_EQ(cPOBBYx, 72);   // the right foot is still over the belt's last cell
    fx_frame();
    EXPECT_EQ(cPOBBYx, 70);   // neither foot over the belt any more
    EXPECT_EQ(cPOBBYm, 0);
    fx_frame();
    EXPECT_EQ(cPOBBYm, 4);
    EXPECT_EQ(cPOBBYx, 70);

    // A wall at the end: he stays on the belt, pressed against it.
    Cave walled;
    walled.set(9, 11, '#').set(9, 12, '#');
    Start(walled, 0, 86, ON_BELT_Y, 1);
    for (int i = 0; i < 10; ++i) fx_frame();
    EXPECT_EQ(cPOBBYx, 80);
    EXPECT_EQ(cPOBBYm, 5);
}

TEST(Belt, BoardingFromAJump) {
    // Jumping from the floor under the belt; the belt is two cells up and
    // catches him at the top of the jump.
    struct Case {
        const char *name;
        u8 d;
        std::vector<int> keys;
        u8 want_m;
        int dx;   // sideways per frame of the jump
    };
    const Case cases[] = {
        {"straight up, facing the belt's way", 1, kJump, 5, 0},
        {"straight up, facing against it", 0, kJump, 0, 0},
        {"leap along the belt", 1, {GRK_O, GRK_SPACE}, 5, -2},
        {"leap against the belt", 0, {GRK_P, GRK_SPACE}, 0, 2},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Start(Cave(), 0, 110, 104, t.d);
        fx_frame(t.keys);
        for (int i = 1; i < 14; ++i) fx_frame();
        EXPECT_EQ(cPOBBYy, ON_BELT_Y);
        EXPECT_EQ(cPOBBYx, 110 + 14 * t.dx);
        EXPECT_EQ(cPOBBYm, t.want_m);
        if (t.want_m == 5) {
            EXPECT_EQ(cCONVm, 0);
            fx_frame();
            EXPECT_EQ(cPOBBYx, 110 + 14 * t.dx - 2);
        } else {
            // On foot against the belt: he can walk on against it.
            const u16 x = cPOBBYx;
            fx_frame(kP);
            fx_frame(kP);
            EXPECT_EQ(cPOBBYx, x + 4);
            EXPECT_EQ(cPOBBYm, 0);
        }
    }
}

TEST(Belt, BoardingFromAFallWhicheverWayHeFaces) {
    for (u8 d = 0; d <= 1; ++d) {
        SCOPED_TRACE(d ? "facing left" : "facing right");
        Start(Cave(), 0, 120, 64, d);
        for (int i = 0; i < 10 && cPOBBYm == 4; ++i) fx_frame();
        EXPECT_EQ(cPOBBYy, ON_BELT_Y);
        EXPECT_EQ(cPOBBYm, 5);
        EXPECT_EQ(cCONVm, 0);
        EXPECT_EQ(GAMEm, 1);
    }
}

TEST(Belt, JumpFromTheBeltTravelsWithIt) {
    const u16 want_y[18] = {84, 80, 77, 74, 72, 70, 69, 68, 68, 68, 69, 70, 72, 74, 77, 80, 84, 88};
    struct Case {
        const char *name;
        std::vector<int> first, later;
    };
    const Case cases[] = {
        {"jump alone", kJump, {}},
        {"jump with the key against the belt, held on", {GRK_P, GRK_SPACE}, kP},
        {"jump with the key along the belt", {GRK_O, GRK_SPACE}, {}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Start(Cave(), 0, 150, ON_BELT_Y, 1);   // carried from the set-up
        const u16 x0 = cPOBBYx;
        for (int i = 0; i < 18; ++i) {
            fx_frame(i == 0 ? t.first : t.later);
            EXPECT_EQ(cPOBBYx, x0 - 2 * (i + 1)) << "frame " << i + 1;
            EXPECT_EQ(cPOBBYy, want_y[i]) << "frame " << i + 1;
            EXPECT_EQ(cPOBBYm, 5) << "frame " << i + 1;   // never on foot in between
        }
        EXPECT_EQ(cCONVm, 0);
        fx_frame(t.later);
        EXPECT_EQ(cPOBBYx, x0 - 38);
        EXPECT_EQ(cPOBBYy, ON_BELT_Y);
    }
}
