// SPDX-License-Identifier: GPL-3.0-or-later
// Physical keys, named independently of any library. Both back ends fill
// gr_keys[] once per retrace; gr_keyb_pressed() reads only that snapshot, so
// a run is a pure function of the key states at each retrace.
#pragma once
#include "data/types.h"

enum GrKey {
    GRK_NONE = 0,
    GRK_ESC,
    GRK_1, GRK_2, GRK_3, GRK_4, GRK_5, GRK_6, GRK_7, GRK_8, GRK_9, GRK_0,
    GRK_Q, GRK_W, GRK_E, GRK_R, GRK_T, GRK_Y, GRK_U, GRK_I, GRK_O, GRK_P,
    GRK_A, GRK_S, GRK_D, GRK_F, GRK_G, GRK_H, GRK_J, GRK_K, GRK_L,
    GRK_Z, GRK_X, GRK_C, GRK_V, GRK_B, GRK_N, GRK_M,
    GRK_ENTER, GRK_SPACE, GRK_TAB, GRK_BACKSPACE,
    GRK_F1, GRK_F2, GRK_F3, GRK_F4, GRK_F5, GRK_F6,
    GRK_F7, GRK_F8, GRK_F9, GRK_F10, GRK_F11, GRK_F12,
    GRK_LEFT, GRK_RIGHT, GRK_UP, GRK_DOWN,
    GRK_LSHIFT, GRK_RSHIFT, GRK_LCONTROL, GRK_RCONTROL, GRK_ALT, GRK_ALTGR,
    GRK_MINUS, GRK_EQUALS, GRK_OTHER,
    GRK_COUNT
};

extern u8 gr_keys[GRK_COUNT];

// Name of a key as written in key scripts and replays ("O", "SPACE", "F10").
const char *gr_key_name(int k);
// Key for a name, or GRK_NONE.
int gr_key_by_name(const char *name);
