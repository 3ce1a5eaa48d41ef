// SPDX-License-Identifier: GPL-3.0-or-later
// The miner's sprite: save what lies under him, draw him over paper only,
// test the guardians' collision mask, and put the saved block back.
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "platform/gr.h"
#include "render/render.h"

static const int MASK_W = 256, MASK_H = 128;

void GetPobbyBG(int x, int y) {
    u8 *save = &cPOBBYbuff[(old & 1) * 256];
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) save[r * 16 + c] = static_cast<u8>(gr_gfx_getpixel(x + c, y + r));
}

int DrawPOBBY(int x, int y, int frame) {
    const u8 *img = &GFXpobby[(frame & 15) * 256];
    int contact = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            u8 p = img[r * 16 + c];
            if (!p) continue;
            int px = x + c, py = y + r;
            if (gr_gfx_getpixel(px, py) == cBGpaper) gr_gfx_putpixel(px, py, p);
            // The mask covers the cavern only; a pixel outside it (bad start
            // data) is skipped rather than wrapped into another row.
            if (px >= 0 && px < MASK_W && py >= 0 && py < MASK_H && cPOBBYcol[py * MASK_W + px])
                contact = 1;
        }
    return contact;
}

void PutPobby() {
    int x = cPOBBYx & 0xF8;
    int y = cPOBBYy;
    int frame = ((cPOBBYx >> 1) & 7) + (cPOBBYd ? 8 : 0);
    GetPobbyBG(x, y);
    if (DrawPOBBY(x, y, frame)) cPOBBYm = 6;
}

void RemovePobby() {
    int slot = old & 1;
    if (cPOBBYxold[slot] == NONE16) return;
    const u8 *save = &cPOBBYbuff[slot * 256];
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            gr_gfx_putpixel(cPOBBYxold[slot] + c, cPOBBYyold[slot] + r, save[r * 16 + c]);
}

void ClearPobbyCol() { std::memset(cPOBBYcol, 0, sizeof cPOBBYcol); }
