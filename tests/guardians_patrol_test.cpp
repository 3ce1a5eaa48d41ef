// SPDX-License-Identifier: GPL-3.0-or-later
// The patrolling guardians: turning rules, frames, colours, the mask and
// erasing, and guardian data that points outside the arrays.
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

const int PAPER_COLOUR = 0;
const int SCENERY = 200;   // what lies under the guardians before they draw

// A plain cavern with no guardians; every frame of both arrays is filled
// with its own number plus one, so a drawn pixel (ink 1) names its frame.
void MakeCavern(int level = 0) {
    fx_reset();
    fx_plain_cavern(level);
    LEVEL = static_cast<u8>(level);
    CopyLevelInfo();
    for (int n = 0; n < 120; ++n) std::memset(GFXhrobo + n * 256, n + 1, 256);
    for (int n = 0; n < 28; ++n) std::memset(GFXvrobo + n * 256, n + 1, 256);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) gr_gfx_putpixel(x, y, SCENERY);
}

void PlaceH(int i, u16 x, u16 y, u8 d, u8 s, u16 min, u16 max, u16 gfx = 0, u8 anim = 0, u8 flip = 0,
            u8 ink = 1) {
    cHROBOx[i] = x; cHROBOy[i] = y; cHROBOd[i] = d; cHROBOs[i] = s;
    cHROBOmin[i] = min; cHROBOmax[i] = max; cHROBOgfx[i] = gfx;
    cHROBOanim[i] = anim; cHROBOflip[i] = flip; cHROBOink[i] = ink;
}

void PlaceV(int i, u16 x, u16 y, u8 d, u8 s, u16 min, u16 max, u16 gfx = 0, u8 ink = 1) {
    cVROBOx[i] = x; cVROBOy[i] = y; cVROBOd[i] = d; cVROBOs[i] = s;
    cVROBOmin[i] = min; cVROBOmax[i] = max; cVROBOgfx[i] = gfx; cVROBOink[i] = ink;
}

// The frame drawn with ink 1 whose top-left pixel is at (x, y).
int FrameAt(int x, int y) { return gr_gfx_getpixel(x, y) - 1; }

int MaskCount() {
    int n = 0;
    for (u8 b : cPOBBYcol) n += b;
    return n;
}

}  // namespace

struct HStep {
    const char *name;
    u8 d, s;
    u16 min, max, x;
    u16 gfx; u8 anim, flip;
    u16 want_x; u8 want_d; int want_frame;
};

TEST(HorizontalGuardian, StepsTurnsAndFrames) {
    const HStep cases[] = {
        // The step below the left turning point is taken back; drawn facing right.
        {"left end turns", 1, 0, 32, 100, 33, 0, 0, 4, 33, 0, 0},
        {"left end stays", 1, 0, 32, 100, 34, 0, 0, 4, 32, 1, 4},
        {"right moves to the limit", 0, 0, 0, 64, 68, 0, 0, 4, 70, 0, 0},
        {"right end turns with flip", 0, 0, 0, 64, 70, 0, 0, 4, 70, 1, 4},
        {"right end turns from odd x", 0, 0, 0, 64, 69, 0, 0, 4, 69, 1, 4},
        {"speed 1 moves one pixel", 0, 1, 0, 100, 40, 0, 0, 0, 41, 0, 0},
        {"speed 1 left", 1, 1, 0, 100, 40, 0, 0, 0, 39, 1, 0},
        {"speed 2 never moves", 0, 2, 0, 100, 40, 0, 0, 0, 40, 0, 0},
        {"speed 2 never turns at its end", 1, 2, 40, 100, 40, 0, 0, 0, 40, 1, 0},
        {"speed 9 never moves", 0, 9, 0, 100, 40, 0, 0, 0, 40, 0, 0},
        // x 13 in column 8: mask 6 picks frame 10 + 2, plus the flip going left.
        {"position frame right", 0, 2, 0, 100, 13, 10, 6, 4, 13, 0, 12},
        {"position frame left", 1, 2, 0, 100, 13, 10, 6, 4, 13, 1, 16},
        {"position frame after a step", 0, 0, 0, 100, 13, 10, 6, 4, 15, 0, 13},
    };
    for (const HStep &t : cases) {
        SCOPED_TRACE(t.name);
        MakeCavern();
        PlaceH(0, t.x, 40, t.d, t.s, t.min, t.max, t.gfx, t.anim, t.flip);
        DoHRobo();
        EXPECT_EQ(cHROBOx[0], t.want_x);
        EXPECT_EQ(cHROBOd[0] != 0, t.want_d != 0);
        const int X = t.want_x & 0xF8;
        EXPECT_EQ(FrameAt(X, 40), t.want_frame);
        EXPECT_EQ(FrameAt(X + 15, 55), t.want_frame);
        EXPECT_EQ(gr_gfx_getpixel(X - 1, 40), SCENERY);   // stands on its column
        EXPECT_EQ(gr_gfx_getpixel(X + 16, 40), SCENERY);
        EXPECT_EQ(cHROBOxold[0], X);
        EXPECT_EQ(cHROBOyold[0], 40);
    }
}

TEST(HorizontalGuardian, PacesBetweenItsEndsWithAPauseAtEach) {
    MakeCavern();
    PlaceH(0, 33, 40, 1, 0, 32, 40);
    u16 want[] = {33, 35, 37, 39, 41, 43, 45, 45, 43, 41, 39, 37, 35, 33, 33, 35};
    for (u16 w : want) {
        DoHRobo();
        EXPECT_EQ(cHROBOx[0], w);
    }
}

TEST(HorizontalGuardian, ColourBankTransparencyAndMask) {
    MakeCavern();
    // One frame with a few opaque bytes, one of them wrapping past 255.
    std::memset(GFXhrobo + 5 * 256, 0, 256);
    GFXhrobo[5 * 256 + 0] = 1;
    GFXhrobo[5 * 256 + 17] = 250;
    GFXhrobo[5 * 256 + 255] = 7;
    PlaceH(0, 64, 48, 0, 2, 0, 200, 5, 0, 0, 3);
    std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
    DoHRobo();
    EXPECT_EQ(gr_gfx_getpixel(64, 48), 1 + 32);
    EXPECT_EQ(gr_gfx_getpixel(65, 49), (250 + 32) & 255);
    EXPECT_EQ(gr_gfx_getpixel(79, 63), 7 + 32);
    EXPECT_EQ(gr_gfx_getpixel(65, 48), SCENERY);   // transparent bytes leave the bitmap alone
    EXPECT_EQ(cPOBBYcol[48 * 256 + 64], 1);
    EXPECT_EQ(cPOBBYcol[49 * 256 + 65], 1);
    EXPECT_EQ(cPOBBYcol[63 * 256 + 79], 1);
    EXPECT_EQ(MaskCount(), 3);

    // Ink 0 takes the bank below 0, modulo 256.
    MakeCavern();
    PlaceH(0, 64, 48, 0, 2, 0, 200, 5, 0, 0, 0);
    DoHRobo();
    EXPECT_EQ(gr_gfx_getpixel(64, 48), (6 - 16) & 255);
}

TEST(HorizontalGuardian, EmptySlotsAndErasing) {
    MakeCavern();
    PlaceH(1, 100, 24, 0, 0, 0, 200);
    DoHRobo();
    EXPECT_EQ(cHROBOxold[0], NONE16);   // slot 0 holds no guardian
    EXPECT_EQ(cHROBOxold[4], NONE16);
    EXPECT_EQ(cHROBOxold[2], 96);
    EXPECT_EQ(MaskCount(), 256);

    // Erasing paints the whole box, scenery included, and nothing around it.
    gr_gfx_putpixel(96, 24, SCENERY + 1);   // e.g. a block pixel that lay in the box
    RemoveHRobo();
    for (int y = 24; y < 40; ++y)
        for (int x = 96; x < 112; ++x) ASSERT_EQ(gr_gfx_getpixel(x, y), PAPER_COLOUR) << x << "," << y;
    EXPECT_EQ(gr_gfx_getpixel(95, 24), SCENERY);
    EXPECT_EQ(gr_gfx_getpixel(112, 24), SCENERY);
    EXPECT_EQ(gr_gfx_getpixel(96, 40), SCENERY);
}

struct VStep {
    const char *name;
    u8 d, s;
    u16 min, max, y;
    u16 want_y; u8 want_d;
};

TEST(VerticalGuardian, StepsAndTurns) {
    const VStep cases[] = {
        {"down", 0, 3, 0, 100, 10, 13, 0},
        {"down to the limit", 0, 3, 0, 100, 97, 100, 0},
        {"turns at the bottom", 0, 3, 0, 100, 98, 98, 1},
        {"up", 1, 3, 0, 100, 10, 7, 1},
        {"turns at the top", 1, 3, 8, 100, 10, 10, 0},
        {"up to the limit", 1, 2, 8, 100, 10, 8, 1},
        // 3 - 4 wraps to 65535, which no upper turning point of 0 would catch.
        {"wrap past the top", 1, 4, 0, 100, 3, 3, 0},
        {"up to 0", 1, 3, 0, 100, 3, 0, 1},
        {"step 0 up never turns", 1, 0, 10, 100, 10, 10, 1},
    };
    for (const VStep &t : cases) {
        SCOPED_TRACE(t.name);
        MakeCavern();
        PlaceV(0, 61, t.y, t.d, t.s, t.min, t.max);
        DoVRobo();
        EXPECT_EQ(cVROBOy[0], t.want_y);
        EXPECT_EQ(cVROBOd[0] != 0, t.want_d != 0);
        // Drawn at its exact x, not on a column.
        EXPECT_EQ(FrameAt(61, t.want_y), 0);
        EXPECT_EQ(gr_gfx_getpixel(60, t.want_y), SCENERY);
        EXPECT_EQ(cVROBOxold[0], 61);
        EXPECT_EQ(cVROBOyold[0], t.want_y);
    }
}

TEST(VerticalGuardian, FramesRunOutOfStepWhetherMovingOrTurning) {
    MakeCavern();
    // Guardian 0 turns every other frame, 1 stands still, 3 moves; 2 is absent.
    PlaceV(0, 16, 50, 0, 2, 50, 51, 0);
    PlaceV(1, 48, 60, 0, 0, 0, 100, 4);
    PlaceV(3, 112, 20, 0, 1, 0, 100, 20);
    const int first[4] = {0, 4, -1, 20};
    for (int call = 0; call < 6; ++call) {
        DoVRobo();
        for (int i : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "call " << call << " guardian " << i);
            EXPECT_EQ(FrameAt(cVROBOx[i], cVROBOy[i]), first[i] + (i + call) % 4);
        }
    }
    EXPECT_EQ(cVROBOanim[2], 2);   // an empty slot's counter does not run
    EXPECT_EQ(cVROBOxold[4], NONE16);

    RemoveVRobo();
    for (int i : {0, 1, 3})
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(gr_gfx_getpixel(cVROBOx[i] + 15, cVROBOy[i] + r), PAPER_COLOUR);
    EXPECT_EQ(gr_gfx_getpixel(16 + 16, 50), SCENERY);
}

TEST(PlainDraws, DrawAtTheGivenPlaceAndRecordNothing) {
    MakeCavern();
    PlaceH(0, 64, 48, 0, 0, 0, 200);
    PlaceV(0, 100, 48, 0, 0, 0, 200);
    DrawHRobo(13, 20, 7, 2);
    DrawVROBO(130, 70, 27, 1);
    EXPECT_EQ(gr_gfx_getpixel(13, 20), 8 + 16);   // not moved onto a column
    EXPECT_EQ(gr_gfx_getpixel(12, 20), SCENERY);
    EXPECT_EQ(gr_gfx_getpixel(145, 85), 28);
    EXPECT_EQ(cPOBBYcol[20 * 256 + 13], 1);
    EXPECT_EQ(cPOBBYcol[85 * 256 + 145], 1);
    EXPECT_EQ(cHROBOx[0], 64);
    EXPECT_EQ(cHROBOxold[0], NONE16);
    EXPECT_EQ(cVROBOy[0], 48);
    EXPECT_EQ(cVROBOanim[0], 0);
    EXPECT_EQ(cVROBOxold[0], NONE16);
}

TEST(BadGuardianData, NothingOutsideTheArraysTheMaskOrThePlayScreen) {
    // Frames past the arrays are not drawn at all.
    MakeCavern();
    PlaceH(0, 64, 48, 0, 2, 0, 200, 120);
    PlaceV(0, 100, 48, 0, 0, 0, 200, 26);   // 26 + anim 0, 27, then 28 and 29 are past the end
    DoHRobo();
    EXPECT_EQ(gr_gfx_getpixel(64, 48), SCENERY);
    EXPECT_EQ(cHROBOxold[0], 64);   // still moved and recorded
    for (int call = 0; call < 4; ++call) {
        std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
        gr_gfx_putpixel(100, 48, SCENERY);
        DoVRobo();
        EXPECT_EQ(gr_gfx_getpixel(100, 48), call < 2 ? 27 + call : SCENERY) << call;
        EXPECT_EQ(MaskCount(), call < 2 ? 256 : 0) << call;
    }
    DrawHRobo(0, 0, 255, 1);
    DrawVROBO(0, 0, 28, 1);
    EXPECT_EQ(gr_gfx_getpixel(0, 0), SCENERY);

    // Frame numbers are 16-bit offsets: 256 frames on, the offset wraps to frame 3.
    MakeCavern();
    PlaceH(0, 64, 48, 0, 2, 0, 200, 259);
    DoHRobo();
    EXPECT_EQ(FrameAt(64, 48), 3);

    // A box hanging over the right and bottom edges: the mask is written only
    // inside the cavern and no pixel lands beside the play screen.
    MakeCavern();
    std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
    DrawHRobo(248, 120, 0, 1);
    DrawVROBO(250, 186, 0, 1);
    EXPECT_EQ(cPOBBYcol[127 * 256 + 255], 1);
    EXPECT_EQ(cPOBBYcol[120 * 256 + 248], 1);
    EXPECT_EQ(MaskCount(), 8 * 8);
    EXPECT_EQ(gr_gfx_getpixel(255, 135), 1);   // the panel is still the play screen
    EXPECT_EQ(gr_gfx_getpixel(255, 191), 1);
    EXPECT_EQ(gr_gfx_getpixel(256, 120), gr_gfx_getpixel(256, 0));   // the border is untouched
    EXPECT_EQ(gr_gfx_getpixel(250, 192), gr_gfx_getpixel(0, 192));
    // Erasing such a box keeps to the play screen too.
    cBGpaper = 9;
    cHROBOxold[0] = 250; cHROBOyold[0] = 186;
    RemoveHRobo();
    EXPECT_EQ(gr_gfx_getpixel(250, 191), 9);
    EXPECT_EQ(gr_gfx_getpixel(255, 186), 9);
    EXPECT_EQ(gr_gfx_getpixel(256, 191), gr_gfx_getpixel(256, 0));
    EXPECT_EQ(gr_gfx_getpixel(250, 192), gr_gfx_getpixel(0, 192));

    // A guardian walking left past x 0 wraps to 65535; its column, x AND 248,
    // is the last one, and its right half falls off the screen and the mask.
    MakeCavern();
    std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
    PlaceH(0, 1, 40, 1, 0, 0, 200);
    DoHRobo();
    EXPECT_EQ(cHROBOx[0], 65535);
    EXPECT_EQ(cHROBOxold[0], 248);
    EXPECT_EQ(MaskCount(), 8 * 16);
    EXPECT_EQ(cPOBBYcol[55 * 256 + 255], 1);
    EXPECT_EQ(gr_gfx_getpixel(256, 40), gr_gfx_getpixel(256, 0));
}

struct Dispatch {
    int level;
    bool lair, ape, skylabs, beam;
};

TEST(SpecialHazards, EachCavernRunsOnlyItsOwn) {
    const Dispatch cases[] = {
        {0, false, false, false, false}, {4, true, false, false, false},
        {7, false, true, false, false},  {11, false, true, false, false},
        {13, false, false, true, false}, {18, false, false, false, true},
        {19, false, false, false, false},
    };
    for (const Dispatch &t : cases) {
        SCOPED_TRACE(t.level);
        MakeCavern(t.level);
        cSWITCHs[1] = 1;   // an ape cavern shows the ape
        DoSpecialRobo();
        EXPECT_EQ(GORBLEyold[0] != NONE16, t.lair);
        EXPECT_EQ(KONGxold[0] != NONE16, t.ape);
        EXPECT_EQ(SKYxold[0] != NONE16, t.skylabs);
        EXPECT_EQ(SPGx[0] != NONE16, t.beam);
    }
}
