// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing every guardian shares: a 16 x 16 frame written over whatever
// lies in the bitmap, marking the collision mask, and the paper box that
// erases it again.
#include "data/cavern.h"
#include "guardians/guardians.h"
#include "platform/gr.h"

namespace {
const int PLAY_W = 256, PLAY_H = 192;     // play screen
const int MASK_W = 256, MASK_H = 128;     // collision mask over the cavern
}

void DrawGuardianFrame(const u8 *gfx, long size, unsigned frame, u16 x, u16 y, int add) {
    // Frame offsets are formed in 16 bits, as the level data expects; a frame
    // past the end of the array (bad level data) is skipped rather than read.
    const long offset = static_cast<u16>(frame * 256u);
    if (offset + 256 > size) return;
    const u8 *img = gfx + offset;
    for (int r = 0; r < 16; ++r) {
        const int py = y + r;
        for (int c = 0; c < 16; ++c) {
            const u8 p = img[r * 16 + c];
            if (p == 0) continue;
            const int px = x + c;
            // Boxes that bad data puts off the play screen lose those pixels,
            // and the mask byte is written only inside the cavern.
            if (px < PLAY_W && py < PLAY_H) gr_gfx_putpixel(px, py, (p + add) & 255);
            if (px < MASK_W && py < MASK_H) cPOBBYcol[py * MASK_W + px] = 1;
        }
    }
}

void FillPaperBox(u16 x, u16 y, int w, int h) {
    // Cut to the play screen, then filled a row at a time (the fill cuts to
    // the display as the pixels would be).
    if (x >= PLAY_W || y >= PLAY_H || w <= 0 || h <= 0) return;
    if (w > PLAY_W - x) w = PLAY_W - x;
    if (h > PLAY_H - y) h = PLAY_H - y;
    gr_gfx_fillbox(x, y, w, h, cBGpaper);
}
