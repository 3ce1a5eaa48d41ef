// SPDX-License-Identifier: GPL-3.0-or-later
// The ape caverns (7 and 11): the first switch opens a wall and lets the
// second horizontal guardian walk further; the second switch drops the ape
// through its floor, scoring on the way down.
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"

namespace {
// The wall the first switch opens: cells 369 and 401, column 17, rows 11-12.
const u16 WALL_X = 136, WALL_TOP = 88, WALL_H = 16;
const int WALL_CELL_1 = 369, WALL_CELL_2 = 401;
// The floor under the ape: cells 79 and 80, row 2, columns 15 and 16.
const u16 FLOOR_X = 120, FLOOR_Y = 16;
const int FLOOR_CELL_1 = 79, FLOOR_CELL_2 = 80;

// The ape drawn where it is now: its box is the next erase's, and the still
// picture of a completed cavern shows the same frame in the same bank.
void ShowKong(u8 frame) {
    DrawKONG(KONGx, KONGy, frame, KONGc);
    KONGshownf = frame;
    KONGshownc = KONGc;
    KONGxold[old] = KONGx;
    KONGyold[old] = KONGy;
}

void ClearApeFloor() {
    FillPaperBox(FLOOR_X, FLOOR_Y, 8, 8);
    FillPaperBox(FLOOR_X + 8, FLOOR_Y, 8, 8);
}
}

void DrawKONG(u16 x, u16 y, u8 frame, u8 bank) {
    // The ape's bank is used as it is, without the guardians' offset of one.
    DrawGuardianFrame(GFXkong, sizeof GFXkong, frame, x, y, 16 * bank);
}

void DoLevelSeven() {
    KONGshownf = KONG_HIDDEN;   // until this frame draws it
    if (--KONGp == 0) {
        KONGp = 8;
        KONGf = static_cast<u8>((KONGf + 1) & 1);
    }
    if (cSWITCHs[0] == 2) DoHole();
    if (cSWITCHs[1] == 1) DoKongStood();
    if (cSWITCHs[1] == 2) DoKongFall();
}

void DoHole() {
    switch (SWITCH1m) {
    case 0:
        // The opening grows a row up and a row down every frame from its middle.
        FillPaperBox(WALL_X, HOLEy, 8, HOLEl);
        --HOLEy;
        HOLEl = static_cast<u8>(HOLEl + 2);
        if (HOLEy == WALL_TOP - 1) {
            SWITCH1m = 1;
            cMAP[WALL_CELL_1] = CELL_EMPTY;
            cMAP[WALL_CELL_2] = CELL_EMPTY;
        }
        break;
    case 1:
        FillPaperBox(WALL_X, WALL_TOP, 8, WALL_H);
        SWITCH1m = 2;
        // The way through lets the second guardian walk three cells further.
        cHROBOmax[1] = static_cast<u16>(cHROBOmax[1] + 24);
        break;
    default:
        break;
    }
}

void DoKongStood() { ShowKong(KONGf); }

void DoKongFall() {
    switch (KONGm) {
    case 0:
        KONGm = 1;
        cMAP[FLOOR_CELL_1] = CELL_EMPTY;
        cMAP[FLOOR_CELL_2] = CELL_EMPTY;
        ClearApeFloor();
        ShowKong(KONGf);
        break;
    case 1:
        KONGm = 2;
        ClearApeFloor();
        ShowKong(KONGf);
        KONGc = 5;   // it falls in another colour
        break;
    case 2:
        KONGy = static_cast<u16>(KONGy + 4);
        gr_snd_jump(22050u - 50u * KONGy);
        ShowKong(static_cast<u8>(KONGf + 2));
        if (KONGy < KONGmax) SCORE += 100;
        else KONGm = 3;
        break;
    default:
        // Landed: gone for good, though its last box keeps being erased.
        break;
    }
}

void RemoveKong() {
    if (KONGxold[old] != NONE16) FillPaperBox(KONGxold[old], KONGyold[old], 16, 16);
}
