// SPDX-License-Identifier: GPL-3.0-or-later
// The cavern's cells and its furniture: conveyor, keys, switches, exit and
// the name plate, plus the picture over the last cavern.
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "render/render.h"

const u8 bright[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
const u8 bright2[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1};

// Graphic numbers come from the level-set file; one beyond its array wraps
// round to the start of the array (index modulo the count), so bad data
// shows some other block instead of reading past the artwork.
static const int BLOCK_COUNT = 104, CONV_SETS = 10, EXIT_COUNT = 21, KEY_COUNT = 17;
static const int LAST_CAVERN = 19;

// An 8 x 8 cell graphic in a colour band: zero bytes are paper.
static void banded_cell(int x, int y, const u8 *cell, int ink) {
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
            u8 p = cell[r * 8 + k];
            gr_gfx_putpixel(x + k, y + r, p ? (p + 16 * ink) & 0xFF : cBGpaper);
        }
}

static void paper_cell(int x, int y) {
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) gr_gfx_putpixel(x + k, y + r, cBGpaper);
}

void DrawBlock(int col, int row, int gfx, int ink) {
    int g = (gfx & 0xFF) % BLOCK_COUNT;
    banded_cell(8 * col, 8 * row, &GFXblocks[g * 64], ink & 0xFF);
}

void DrawBGBlock(int col, int row) { paper_cell(8 * col, 8 * row); }

void DrawCurrentLevel() {
    gr_gfx_cls(cBORDER);
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 32; ++col) {
            switch (cMAP[row * 32 + col]) {
            case CELL_EMPTY: DrawBGBlock(col, row); break;
            case CELL_FLOOR1: DrawBlock(col, row, cPLAT1gfx, cPLAT1ink); break;
            case CELL_FLOOR2: DrawBlock(col, row, cPLAT2gfx, cPLAT2ink); break;
            case CELL_WALL: DrawBlock(col, row, cWALLgfx, cWALLink); break;
            case CELL_CRUMB: DrawBlock(col, row, cCRUMBgfx, cCRUMBink); break;
            case CELL_KILL1: DrawBlock(col, row, cKILL1gfx, cKILL1ink); break;
            case CELL_KILL2: DrawBlock(col, row, cKILL2gfx, cKILL2ink); break;
            default: break;  // the conveyor draws its own cells
            }
        }
    if (LEVEL == LAST_CAVERN) {
        DrawFinal();
        SUNm = 1;
        SUNy = 32;
        SUNh = 16;
        DoSun();
    }
}

void DrawConvBlock(int x, int y, u8 gfx, u8 frame) {
    int set = gfx % CONV_SETS;
    banded_cell(x, y, &GFXconv[set * 256 + (frame & 3) * 64], cCONVink);
}

void DrawConv() {
    if (cCONVy == 0) return;  // no conveyor in this cavern
    for (int i = 0; i < cCONVl; ++i) DrawConvBlock(cCONVx + 8 * i, cCONVy, cCONVgfx, cCONVf);
    if (cCONVd == 0) cCONVf = (cCONVf + 1) & 3;
    else if (cCONVd == 1) cCONVf = (cCONVf - 1) & 3;
}

void DrawExit() {
    if (cEXITm > 1) return;
    const u8 *img = &GFXexit[(cEXITgfx % EXIT_COUNT) * 256];
    int dim = cEXITm == 1 ? bright[cEXITb & 15] : 0;
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 16; ++k) {
            u8 c = img[r * 16 + k];
            if (!c) continue;
            int low = (c & 0x0F) - dim;
            gr_gfx_putpixel(cEXITx + k, cEXITy + r, (c & 0xF0) | (low < 0 ? 0 : low));
        }
    if (cEXITm == 1) cEXITb = (cEXITb + 1) & 15;
}

void DrawKeyBlock(int x, int y, u8 gfx, u8 shade) {
    const u8 *img = &GFXkey[(gfx % KEY_COUNT) * 64];
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
            u8 c = img[r * 8 + k];
            int low = (c & 0x0F) - shade;
            gr_gfx_putpixel(x + k, y + r, c ? (c & 0xF0) | (low < 0 ? 0 : low) : cBGpaper);
        }
}

void DrawKeys() {
    int remaining = 0;
    for (int j = 0; j < 5; ++j) {
        bool placed = cKEYx[j] != NONE16 && cKEYy[j] != NONE16;
        if (cKEYs[j] == 1) {
            if (placed) {
                DrawKeyBlock(cKEYx[j], cKEYy[j], cKEYgfx, bright2[cKEYb[j] & 15]);
                ++remaining;
            }
            cKEYb[j] = (cKEYb[j] + 1) & 15;
        } else if (placed) {
            paper_cell(cKEYx[j] & ~7, cKEYy[j] & ~7);  // a collected key leaves paper
        }
    }
    // The pick-up comes later in the frame, so the exit opens one frame after
    // the last key is taken.
    if (remaining == 0) cEXITm = 1;
}

void DrawSwitchBlock(int x, int y, int glyph) {
    // Two frames only; a state byte beyond "thrown" picks one of them.
    const u8 *img = &GFXswitch[(static_cast<unsigned>(glyph) & 1) * 64];
    banded_cell(x, y, img, cPLAT2ink - 1);
}

void DrawSwitches() {
    for (int i = 0; i < 2; ++i)
        if (cSWITCHs[i] != 0) DrawSwitchBlock(cSWITCHx[i], cSWITCHy[i], cSWITCHs[i] - 1);
}

void DrawTPlate() {
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 256; ++x) gr_gfx_putpixel(x, 128 + r, GFXtplate[r * 256 + x]);
    FontPrint2(0, 16, reinterpret_cast<const char *>(cTITLE));
}

void DrawFinal() {
    for (int r = 0; r < 64; ++r)
        for (int x = 0; x < 256; ++x) {
            u8 p = GFXfinal[r * 256 + x];
            gr_gfx_putpixel(x, r, p ? p : cBGpaper);
        }
}
