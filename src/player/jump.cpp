// SPDX-License-Identifier: GPL-3.0-or-later
// One step of a jump, on the ground or from the conveyor.
#include "data/cavern.h"
#include "platform/gr.h"
#include "player/player.h"

// Pixels moved by each of the 18 steps: up for the first eight, then down.
const u16 cPOBBYjp[18] = {4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4};

static int foot_left() { return GetBlock(cPOBBYx, static_cast<u16>(cPOBBYy + 16)); }
static int foot_right() { return GetBlock(static_cast<u16>(cPOBBYx + 8), static_cast<u16>(cPOBBYy + 16)); }

// The two jumps differ only in how a landing treats the belt and in what
// the last step hands over to.
static void jump_step(bool from_belt) {
    const u8 j = cPOBBYj;
    // The step counter never passes 17 in play; a stray value moves nothing
    // rather than reading past the table.
    const u16 d = j < 18 ? cPOBBYjp[j] : 0;

    if (j <= 7) {
        cPOBBYy = static_cast<u16>(cPOBBYy - d);
        // Only walls stop the rise; floors are jumped through.
        if (GetBlock(cPOBBYx, cPOBBYy) == CELL_WALL ||
            GetBlock(static_cast<u16>(cPOBBYx + 8), cPOBBYy) == CELL_WALL) {
            cPOBBYjs = 0;
            cPOBBYm = 4;
            cPOBBYy = static_cast<u16>(cPOBBYy + d);
        }
    } else if (j <= 11) {
        cPOBBYy = static_cast<u16>(cPOBBYy + d);
    } else if ((cPOBBYy & 7) != 0) {
        cPOBBYy = static_cast<u16>(cPOBBYy + d);
    } else {
        // On a cell boundary the feet are tested before coming down further.
        const int a = foot_left(), b = foot_right();
        if (a != 0 || b != 0) {
            cPOBBYm = 0;
            // Only a belt that runs one way or the other takes him on.
            if ((a == CELL_CONV || b == CELL_CONV) && cCONVd <= 1) {
                if (from_belt) {
                    cPOBBYm = 5;
                    cCONVm = 0;
                } else if (cCONVd != cPOBBYd) {   // facing the way the belt runs
                    cPOBBYm = 5;
                    cCONVm = 0;
                    cPOBBYfall = 0;
                }
            }
        } else {
            cPOBBYy = static_cast<u16>(cPOBBYy + d);
        }
    }

    if (j >= 13) cPOBBYfall = static_cast<u16>(cPOBBYfall + d);

    cPOBBYj = static_cast<u8>(j + 1);
    if (j == 17) {
        if (!from_belt)
            cPOBBYm = 0;
        else if (CheckPobbyConv())
            cCONVm = 0;   // back on the belt: carried at once
        else
            cPOBBYm = 0;
    }

    if (cPOBBYj <= 10)
        cPOBBYjs = static_cast<u16>(cPOBBYjs + 1);
    else
        cPOBBYjs = static_cast<u16>(cPOBBYjs - 1);

    if (cPOBBYy > 104) {
        cPOBBYm = 4;
        DoPobbyFall();
    }
    gr_snd_jump(cPOBBYjs * 1500u + 16384u);
}

void DoPobbyJump() { jump_step(false); }
void DoPobbyJumpConv() { jump_step(true); }
