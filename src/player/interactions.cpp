// SPDX-License-Identifier: GPL-3.0-or-later
// What the miner's position does to the cavern: deadly blocks, keys,
// crumbling floors, the exit and the switches.
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "player/player.h"

int CheckPobbyKillBlock() {
    // Both cell columns in the top, middle and bottom rows of the body; the
    // row under the feet is the ground test's business. GetBlock reads any
    // point outside the map as background.
    static const int dy[3] = {0, 8, 14};
    for (int k = 0; k < 3; ++k) {
        const u16 y = static_cast<u16>(cPOBBYy + dy[k]);
        const int a = GetBlock(cPOBBYx, y);
        const int b = GetBlock(static_cast<u16>(cPOBBYx + 8), y);
        if (a == CELL_KILL1 || a == CELL_KILL2 || b == CELL_KILL1 || b == CELL_KILL2) return 1;
    }
    return 0;
}

// Map index of the cell under pixel (x, y), flat like GetBlock, or -1 when
// that lies past the map (a foot row below the cavern, x wrapped below 0).
static int cell_index(u16 x, u16 y) {
    const unsigned idx = 32u * (y >> 3) + (x >> 3);
    return idx < 512 ? static_cast<int>(idx) : -1;
}

void CheckCrumb() {
    const u16 feet = static_cast<u16>(cPOBBYy + 16);
    const int cells[2] = {cell_index(cPOBBYx, feet), cell_index(static_cast<u16>(cPOBBYx + 8), feet)};
    for (int i : cells) {
        if (i < 0 || cMAP[i] != CELL_CRUMB) continue;
        cCRUMB[i] = static_cast<u8>((((cCRUMB[i] & 0x1F) - 1) & 0xFF) | 0x80);
        if (cCRUMB[i] == 0x80) cMAP[i] = CELL_EMPTY;   // the last row has gone
    }
}

void DoCrumb() {
    const unsigned glyph = cCRUMBgfx * 64u;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 32; ++col) {
            const int i = row * 32 + col;
            const u8 b = cCRUMB[i];
            if ((b & 0xC0) == 0) continue;
            // The height is 8 or less in play; more would draw outside the cell.
            int n = b & 0x1F;
            if (n > 8) n = 8;
            const int x = col * 8, y = row * 8;
            for (int r = 0; r < 8 - n; ++r)
                for (int c = 0; c < 8; ++c) gr_gfx_putpixel(x + c, y + r, cBGpaper);
            // The block sinks: its top rows are drawn at the bottom of the cell.
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < 8; ++c) {
                    const unsigned at = glyph + r * 8u + c;
                    // A glyph number past the block table draws as paper.
                    const u8 g = at < sizeof GFXblocks ? GFXblocks[at] : 0;
                    const int colour = g ? (g + 16 * cCRUMBink) & 0xFF : cBGpaper;
                    gr_gfx_putpixel(x + c, y + 8 - n + r, colour);
                }
            cCRUMB[i] = (b & 0x80) ? static_cast<u8>((b & 0x1F) | 0x40) : static_cast<u8>(b & 0x1F);
        }
}

// Is (kx, ky) inside the miner's 10 x 18 pick-up box?
static bool in_pickup_box(int kx, int ky) {
    const int px = cPOBBYx, py = cPOBBYy;
    return px <= kx && kx < px + 10 && py <= ky && ky < py + 18;
}

void CheckKeys() {
    // One flag for the whole call: once a key is taken, the others are only
    // tested by their top-left corner until the next frame.
    bool taken = false;
    for (int i = 0; i < 5; ++i) {
        if (cKEYs[i] != 1) continue;
        if (cKEYx[i] == NONE16 || cKEYy[i] == NONE16) continue;   // an empty slot
        const int kx = cKEYx[i], ky = cKEYy[i];
        bool hit = in_pickup_box(kx, ky);
        if (!hit && !taken) hit = in_pickup_box(kx + 7, ky);
        if (!hit && !taken) hit = in_pickup_box(kx, ky + 7);
        if (!hit && !taken) hit = in_pickup_box(kx + 7, ky + 7);
        if (hit) {
            cKEYs[i] = 0;
            SCORE += 100;
            taken = true;
        }
    }
    if (taken) gr_snd_pick(22050);
}

void CheckExit() {
    if (cEXITm == 1) {
        const int px = cPOBBYx, py = cPOBBYy;
        const int ex = cEXITx, ey = cEXITy;
        bool inside = false;
        for (int dx = 4; dx <= 5; ++dx)
            for (int dy = 8; dy <= 9; ++dy) {
                const int X = px + dx, Y = py + dy;
                if (ex < X && X < ex + 16 && ey < Y && Y < ey + 16) inside = true;
            }
        if (inside) GAMEm = 3;
    }
    // The last cavern leads to the ending, unless cheating.
    if (LEVEL == 19 && GAMEm == 3 && CHEAT != 1) StartEnding();
}

void CheckSwitches() {
    const int px = cPOBBYx, py = cPOBBYy;
    for (int i = 0; i < 2; ++i) {
        if (cSWITCHs[i] != 1) continue;
        const int sx = cSWITCHx[i], sy = cSWITCHy[i];
        if (sx + 7 >= px && sy + 7 >= py && sx < px + 8 && sy < py + 16) cSWITCHs[i] = 2;
    }
}
