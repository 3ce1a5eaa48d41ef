// SPDX-License-Identifier: GPL-3.0-or-later
// The miner's frame step: input, walking, turning, falling and the ground test.
#include "data/cavern.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "player/player.h"
#include "render/render.h"

// Packs the keys into bits: 1 left, 2 right, 4 jump. Several keys of one side count once, so left
// plus jump gives 5, while 3 or 7 means both directions are held.
int GetPobbyInput() {
    static const int left[5] = {16, 18, 20, 22, 24};
    static const int right[5] = {17, 19, 21, 23, 25};
    int a = 0;
    for (int code : left)
        if (gr_keyb_pressed(code)) { a |= 1; break; }
    for (int code : right)
        if (gr_keyb_pressed(code)) { a |= 2; break; }
    if (gr_keyb_pressed(57)) a |= 4;
    return a;
}

// Cell codes under the left and right foot.
static int foot_left() { return GetBlock(cPOBBYx, static_cast<u16>(cPOBBYy + 16)); }
static int foot_right() { return GetBlock(static_cast<u16>(cPOBBYx + 8), static_cast<u16>(cPOBBYy + 16)); }

// Tests one cell column at three heights, because a body 16 pixels tall spans three cell rows when
// it is off the 8-pixel grid: at y = 20 the samples 20, 28 and 32 fall in rows 2, 3 and 4.
static bool wall_in_column(u16 x) {
    return GetBlock(x, cPOBBYy) == CELL_WALL ||
           GetBlock(x, static_cast<u16>(cPOBBYy + 8)) == CELL_WALL ||
           GetBlock(x, static_cast<u16>(cPOBBYy + 12)) == CELL_WALL;
}

void DoPobbyLeft() {
    if (cPOBBYd == 0) {   // turning costs the step
        cPOBBYd = 1;
        return;
    }
    // Step first, then undo it if the new column holds a wall: with a wall in column 1, x = 16
    // tries 14 and returns to 16.
    cPOBBYx = static_cast<u16>(cPOBBYx - 2);
    if (wall_in_column(cPOBBYx)) cPOBBYx = static_cast<u16>(cPOBBYx + 2);
}

void DoPobbyRight() {
    if (cPOBBYd == 1) {
        cPOBBYd = 0;
        return;
    }
    cPOBBYx = static_cast<u16>(cPOBBYx + 2);
    // His right half is the column 8 pixels further on, so from x = 22 he tries 24 and is stopped
    // by a wall at 32.
    if (wall_in_column(static_cast<u16>(cPOBBYx + 8))) cPOBBYx = static_cast<u16>(cPOBBYx - 2);
}

void DoPobbyFall() {
    cPOBBYy = static_cast<u16>(cPOBBYy + 4);
    cPOBBYjs = static_cast<u16>(cPOBBYjs + 1);
    // The counter runs from 0 to 11, so the value sent to gr_snd_jump drops from 16384 to 5384 and
    // then starts over.
    if (cPOBBYjs > 11) cPOBBYjs = 0;
    gr_snd_jump(16384u - cPOBBYjs * 1000u);

    if (foot_left() != 0 || foot_right() != 0) {
        cPOBBYm = 0;
        cPOBBYy = static_cast<u16>(cPOBBYy & 0xF8);   // back up onto the cell boundary
        // The belt state is set before the distance test, so that a fatal fall can still overwrite
        // it with 6.
        if (CheckPobbyConv()) {
            cPOBBYm = 5;
            cCONVm = 0;
        }
        // The landing step adds nothing to the count: starting from 0, a drop of 32 pixels lands
        // with 28 and is survived, while 40 lands with 36 and kills.
        if (cPOBBYfall <= 31)
            cPOBBYfall = 0;
        else
            cPOBBYm = 6;   // fell too far
    } else {
        cPOBBYfall = static_cast<u16>(cPOBBYfall + 4);
    }
}

// Falling needs both feet over empty cells, whereas one foot on a killing cell is enough to die.
void CheckPobbyFall() {
    int a = foot_left(), b = foot_right();
    if (a == 0 && b == 0) {
        cPOBBYjs = 0;
        cPOBBYm = 4;
    } else if (a == CELL_KILL1 || a == CELL_KILL2 || b == CELL_KILL1 || b == CELL_KILL2) {
        cPOBBYm = 6;
    }
}

static void start_jump() {
    cPOBBYm = 1;
    cPOBBYj = 0;
    cPOBBYfall = 0;
    cPOBBYjs = 0;
}

// Standing or walking: act on the keys.
static void act_on_input(int a) {
    const bool on_belt = CheckPobbyConv() != 0;
    const bool belt_left = on_belt && cCONVd == 0;
    const bool belt_right = on_belt && cCONVd == 1;
    switch (a) {
    case 1:
        if (belt_left) {
            cPOBBYm = 5; cCONVm = 0;
            DoOnConv(1);
        } else {
            DoPobbyLeft();
            cPOBBYfall = 0;
        }
        break;
    case 2:
        if (belt_right) {
            cPOBBYm = 5; cCONVm = 0;
            DoOnConv(2);
        } else {
            DoPobbyRight();
            cPOBBYfall = 0;
        }
        break;
    case 4:
        start_jump();
        if (on_belt) {
            // The belt takes over; the jump straight up starts next frame.
            cPOBBYm = 5;
            cPOBBYd ^= 1;
            cCONVm = 1;
        } else {
            DoPobbyJump();
        }
        break;
    case 5:
        if (cPOBBYd == 0) {   // facing right: turn and jump straight up
            cPOBBYd = 1;
            start_jump();
            if (belt_left) { cPOBBYm = 5; cCONVm = 1; }
            DoPobbyJump();
        } else {
            cPOBBYm = 2;
            cPOBBYj = 0;
            if (belt_left) {
                cPOBBYm = 5; cCONVm = 1;
            } else {
                // Take the first step of the jump in this frame, in the same order as state 2 does
                // in later ones.
                DoPobbyLeft();
                DoPobbyJump();
            }
            cPOBBYfall = 0;
            cPOBBYjs = 0;
        }
        break;
    case 6:
        if (cPOBBYd != 0) {   // facing left: turn and jump straight up
            cPOBBYd = 0;
            start_jump();
            if (belt_right) { cPOBBYm = 5; cCONVm = 1; }
            DoPobbyJump();
        } else {
            cPOBBYm = 3;
            cPOBBYj = 0;
            if (belt_right) {
                cPOBBYm = 5; cCONVm = 1;
            } else {
                DoPobbyRight();
                DoPobbyJump();
            }
            cPOBBYfall = 0;
            cPOBBYjs = 0;
        }
        break;
    default:   // nothing, or left and right together
        cPOBBYfall = 0;
        cPOBBYjs = 0;
        if (on_belt) {
            cPOBBYm = 5; cCONVm = 0;
            DoOnConv(a);
        }
        break;
    }
}

void DoPobby() {
    const int a = GetPobbyInput();
    if (CheckPobbyKillBlock()) cPOBBYm = 6;
    if (cPOBBYm == 0) CheckPobbyFall();

    // States: 0 standing or walking, 1 jump straight up, 2 jump left, 3 jump right, 4 falling, 5
    // on the belt, 6 dying. The tests above may have just changed the state, so a fall begins in
    // the same frame.
    switch (cPOBBYm) {
    case 0: CheckCrumb(); act_on_input(a); break;
    case 1: DoPobbyJump(); break;
    case 2: DoPobbyLeft(); DoPobbyJump(); break;
    case 3: DoPobbyRight(); DoPobbyJump(); break;
    case 4: DoPobbyFall(); break;
    case 5: DoOnConv(a); break;
    case 6: DoDeath(); break;
    default: break;
    }

    // Keys, exit and switches are tested in every state, dying included, so
    // a death inside the open exit still completes the cavern.
    CheckKeys();
    CheckExit();
    CheckSwitches();
    PutPobby();
    // PutPobby saved the background at this cell-aligned x, and RemovePobby restores it at these
    // coordinates, so the slot must be the same for both.
    cPOBBYxold[old] = static_cast<u16>(cPOBBYx & 0xF8);
    cPOBBYyold[old] = cPOBBYy;
}
