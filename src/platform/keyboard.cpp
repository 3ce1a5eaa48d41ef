// SPDX-License-Identifier: GPL-3.0-or-later
// Logical key codes (PC scan-code numbers) and the physical keys behind them.
#include <cstring>
#include "platform/gr.h"
#include "platform/keys.h"

// Answers the game's key queries from one shared snapshot, gr_keys, which kb_sample clears and
// refills. A query turns a scan code into a GRK_* index through logical_key and reads that entry.
// The name table serves key-file parsing, turning words into the same indexes.
u8 gr_keys[GRK_COUNT];

// Physical key for each logical code 0..254; GRK_NONE is "not connected".
// The whole top letter row folds onto O (even codes) and P (odd codes).
static int logical_key(int code) {
    switch (code) {
    case 1: return GRK_ESC;
    case 2: return GRK_1; case 3: return GRK_2; case 4: return GRK_3;
    case 5: return GRK_4; case 6: return GRK_5; case 7: return GRK_6;
    case 8: return GRK_7; case 9: return GRK_8; case 10: return GRK_9;
    case 11: return GRK_0;
    case 16: case 18: case 20: case 22: case 24: return GRK_O;
    case 17: case 19: case 21: case 23: case 25: return GRK_P;
    case 28: return GRK_ENTER;
    case 30: return GRK_A; case 31: return GRK_S; case 32: return GRK_D;
    case 33: return GRK_F; case 34: return GRK_G; case 35: return GRK_H;
    case 36: return GRK_J; case 37: return GRK_K; case 38: return GRK_L;
    case 57: return GRK_SPACE;
    case 59: return GRK_F1; case 60: return GRK_F2; case 61: return GRK_F3;
    case 62: return GRK_F4;
    case 68: return GRK_F10;
    case 88: return GRK_F12;
    default: return GRK_NONE;
    }
}

int gr_keyb_pressed(int code) {
    if (code == 255) {
        // Code 255 asks for any key. GRK_OTHER is in the range, so a key whose role was re-bound
        // elsewhere still counts.
        for (int k = 1; k < GRK_COUNT; ++k)
            if (gr_keys[k]) return 1;
        return 0;
    }
    int k = logical_key(code);
    // Code 18 gives GRK_O and reads its entry; code 15 has no case, so it reads as up.
    return k == GRK_NONE ? 0 : gr_keys[k];
}

// Indexed by GrKey, so the order must match the enum; a missing name would leave a null for
// strcmp.
static const char *const key_names[GRK_COUNT] = {
    "NONE", "ESC",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
    "A", "S", "D", "F", "G", "H", "J", "K", "L",
    "Z", "X", "C", "V", "B", "N", "M",
    "ENTER", "SPACE", "TAB", "BACKSPACE",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LEFT", "RIGHT", "UP", "DOWN",
    "LSHIFT", "RSHIFT", "LCONTROL", "RCONTROL", "ALT", "ALTGR",
    "MINUS", "EQUALS", "OTHER",
};

const char *gr_key_name(int k) {
    return (k >= 0 && k < GRK_COUNT) ? key_names[k] : "NONE";
}

// The match is case-sensitive; kb_parse_line upper-cases its words first.
int gr_key_by_name(const char *name) {
    for (int k = 1; k < GRK_COUNT; ++k)
        if (std::strcmp(key_names[k], name) == 0) return k;
    return GRK_NONE;
}
