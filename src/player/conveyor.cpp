// SPDX-License-Identifier: GPL-3.0-or-later
// The conveyor: carrying the miner, and his jumps on and from the belt.
#include "data/cavern.h"
#include "player/player.h"

int CheckPobbyConv() {
    // A belt that runs neither left nor right (bad level data) is plain floor:
    // carried by it, the miner could never walk or jump off again.
    if (cCONVd > 1) return 0;
    return GetBlock(cPOBBYx, static_cast<u16>(cPOBBYy + 16)) == CELL_CONV ||
           GetBlock(static_cast<u16>(cPOBBYx + 8), static_cast<u16>(cPOBBYy + 16)) == CELL_CONV;
}

// The side steps on the belt are the ordinary ones: a miner facing the other
// way is only turned, and walls stop him.
void DoPobbyLeftConv() { DoPobbyLeft(); }
void DoPobbyRightConv() { DoPobbyRight(); }

// The sub-mode machine, with the belt's direction as the side step.
static void conv_step(int a, void (*step)()) {
    switch (cCONVm) {
    case 0:
        if (a == 4 || a == 5 || a == 6) {
            // Every jump from the belt travels with it, whatever key is held.
            cCONVm = 2;
            cPOBBYj = 0;
            cPOBBYjs = 0;
            cPOBBYfall = 0;
            step();
            DoPobbyJumpConv();
        } else {
            cPOBBYfall = 0;
            cPOBBYjs = 0;
            if (CheckPobbyConv()) {
                step();
                if (!CheckPobbyConv()) cPOBBYm = 0;   // carried off the end
            } else {
                cPOBBYm = 0;
            }
        }
        break;
    case 1:
        DoPobbyJumpConv();
        break;
    case 2:
        step();
        DoPobbyJumpConv();
        break;
    default:
        break;
    }
}

void DoConvLeft(int a) { conv_step(a, DoPobbyLeftConv); }
void DoConvRight(int a) { conv_step(a, DoPobbyRightConv); }

void DoOnConv(int a) {
    // Only the two real directions move anything.
    if (cCONVd == 0)
        DoConvLeft(a);
    else if (cCONVd == 1)
        DoConvRight(a);
}
