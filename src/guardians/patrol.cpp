// SPDX-License-Identifier: GPL-3.0-or-later
// The patrolling guardians: up to four pacing along a row and four riding
// up and down a column, and the dispatch to each cavern's special hazard.
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "guardians/guardians.h"

namespace {
// Guardians carry their colour bank plus one.
int InkOffset(u8 ink) { return 16 * (ink - 1); }
}

void DrawHRobo(u16 x, u16 y, u8 frame, u8 ink) {
    DrawGuardianFrame(GFXhrobo, sizeof GFXhrobo, frame, x, y, InkOffset(ink));
}

void DrawVROBO(u16 x, u16 y, u8 frame, u8 ink) {
    DrawGuardianFrame(GFXvrobo, sizeof GFXvrobo, frame, x, y, InkOffset(ink));
}

void DoHRobo() {
    for (int i = 0; i < 4; ++i) {
        u16 x = cHROBOx[i];
        if (x == NONE16) continue;
        // Codes of 2 and more stand still; a shift of 32 or more would be undefined.
        const u16 step = static_cast<u16>(cHROBOs[i] < 2 ? 2 >> cHROBOs[i] : 0);
        // A step that would cross a turning point is taken back: the guardian
        // stands for a frame and turns.
        if (cHROBOd[i] != 0) {
            x = static_cast<u16>(x - step);
            if (x < cHROBOmin[i]) { cHROBOd[i] = 0; x = static_cast<u16>(x + step); }
        } else {
            x = static_cast<u16>(x + step);
            if (x > cHROBOmax[i] + 6) { cHROBOd[i] = 1; x = static_cast<u16>(x - step); }
        }
        cHROBOx[i] = x;
        // It stands on 8-pixel columns and shows where it is inside one by
        // its frame; the new direction already picks the frames.
        unsigned f = cHROBOgfx[i] + ((x & cHROBOanim[i]) >> 1);
        if (cHROBOd[i] != 0) f += cHROBOflip[i];
        const u16 X = static_cast<u16>(x & 0xF8), Y = cHROBOy[i];
        DrawGuardianFrame(GFXhrobo, sizeof GFXhrobo, f, X, Y, InkOffset(cHROBOink[i]));
        cHROBOxold[i * 2 + old] = X;
        cHROBOyold[i * 2 + old] = Y;
    }
}

void DoVRobo() {
    for (int i = 0; i < 4; ++i) {
        if (cVROBOx[i] == NONE16) continue;
        u16 y = cVROBOy[i];
        const u16 s = cVROBOs[i];
        if (cVROBOd[i] != 0) {
            y = static_cast<u16>(y - s);
            // A step past the top wraps to a huge y; that turns it as well.
            if (y < cVROBOmin[i] || y > 256) { cVROBOd[i] = 0; y = static_cast<u16>(y + s); }
        } else {
            y = static_cast<u16>(y + s);
            if (y > cVROBOmax[i]) { cVROBOd[i] = 1; y = static_cast<u16>(y - s); }
        }
        cVROBOy[i] = y;
        const unsigned f = cVROBOgfx[i] + cVROBOanim[i];
        const u16 X = cVROBOx[i];
        DrawGuardianFrame(GFXvrobo, sizeof GFXvrobo, f, X, y, InkOffset(cVROBOink[i]));
        cVROBOanim[i] = static_cast<u8>((cVROBOanim[i] + 1) & 3);
        cVROBOxold[i * 2 + old] = X;
        cVROBOyold[i * 2 + old] = y;
    }
}

void RemoveHRobo() {
    for (int i = 0; i < 4; ++i) {
        const u16 X = cHROBOxold[i * 2 + old];
        if (X != NONE16) FillPaperBox(X, cHROBOyold[i * 2 + old], 16, 16);
    }
}

void RemoveVRobo() {
    for (int i = 0; i < 4; ++i) {
        const u16 X = cVROBOxold[i * 2 + old];
        if (X != NONE16) FillPaperBox(X, cVROBOyold[i * 2 + old], 16, 16);
    }
}

// The erase order of a frame: solar beam, skylabs, ape, vertical guardians,
// horizontal guardians, lair guardian.
void RemoveGuardians() {
    RemoveSPG();
    RemoveSky();
    RemoveKong();
    RemoveVRobo();
    RemoveHRobo();
    RemoveGorble();
}

void DoSpecialRobo() {
    switch (LEVEL) {
    case 4: DoGorble(); break;
    case 7:
    case 11: DoLevelSeven(); break;
    case 13: DoLevelThirteen(); break;
    case 18: DoSPG(); CheckSPG(); break;
    default: break;
    }
}
