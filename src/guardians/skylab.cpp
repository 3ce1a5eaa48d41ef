// SPDX-License-Identifier: GPL-3.0-or-later
// The three skylabs of cavern 13: each falls from the top at its own speed,
// breaks up where it lands, vanishes for a frame and comes back down in the
// next of its four columns.
#include "data/cavern.h"
#include "data/gfx.h"
#include "guardians/guardians.h"

namespace {
enum { SKY_FALLING = 0, SKY_CRASHING = 1, SKY_RESTARTING = 2 };
const u8 LAST_CRASH_FRAME = 7;
}

void DrawSky(u16 x, u16 y, u8 frame, u8 bank) {
    // Skylab banks are used as they are, without the guardians' offset of one.
    DrawGuardianFrame(GFXsky, sizeof GFXsky, frame, x, y, 16 * bank);
}

void DoLevelThirteen() {
    for (int i = 0; i < 3; ++i) {
        switch (SKYm[i]) {
        case SKY_FALLING:
            SKYy[i] = static_cast<u16>(SKYy[i] + SKYs[i]);
            // The step that passes the landing height already shows the crash.
            if (SKYy[i] > SKYmax[i]) {
                SKYy[i] = SKYmax[i];
                SKYm[i] = SKY_CRASHING;
                ++SKYf[i];
            }
            DrawSky(SKYx[i], SKYy[i], SKYf[i], SKYc[i]);
            SKYshown[i] = 1;
            break;
        case SKY_CRASHING:
            if (++SKYf[i] == LAST_CRASH_FRAME) SKYm[i] = SKY_RESTARTING;
            DrawSky(SKYx[i], SKYy[i], SKYf[i], SKYc[i]);
            SKYshown[i] = 1;
            break;
        case SKY_RESTARTING:
            // Nothing is drawn this frame; the next erase clears the new box.
            SKYshown[i] = 0;
            SKYp[i] = static_cast<u8>((SKYp[i] + 1) & 3);
            SKYx[i] = SKYpx[i * 4 + SKYp[i]];
            SKYy[i] = SKYpy[i * 4 + SKYp[i]];
            SKYf[i] = 0;
            SKYm[i] = SKY_FALLING;
            break;
        default:
            break;
        }
        SKYxold[i * 2 + old] = SKYx[i];
        SKYyold[i * 2 + old] = SKYy[i];
    }
}

void RemoveSky() {
    for (int i = 0; i < 3; ++i) {
        const u16 X = SKYxold[i * 2 + old];
        if (X != NONE16) FillPaperBox(X, SKYyold[i * 2 + old], 16, 16);
    }
}
