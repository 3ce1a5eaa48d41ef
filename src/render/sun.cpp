// SPDX-License-Identifier: GPL-3.0-or-later
// The sun over the last cavern: saved and restored like a sprite.
#include "data/cavern.h"
#include "data/gfx.h"
#include "platform/gr.h"
#include "render/render.h"

static const int SUN_X = 60, SUN_W = 24, SUN_ROWS = 16;

// The picture and each save slot hold 16 rows; a larger height is held at
// 16 so that neither GFXsun nor SUNbuff is read or written past its end.
static int sun_rows(int h) { return h > SUN_ROWS ? SUN_ROWS : h; }

void DrawSun() {
    u8 *save = &SUNbuff[(old & 1) * 384];
    int rows = sun_rows(SUNh);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < SUN_W; ++j) {
            save[24 * i + j] = static_cast<u8>(gr_gfx_getpixel(SUN_X + j, SUNy + i));
            u8 p = GFXsun[24 * i + j];
            if (p) gr_gfx_putpixel(SUN_X + j, SUNy + i, p);
        }
    SUNyold[old & 1] = SUNy;
    SUNhold[old & 1] = SUNh;
}

void DoSun() {
    if (SUNm == 1) DrawSun();
}

void RemoveSun() {
    int slot = old & 1;
    if (SUNyold[slot] == NONE16) return;
    const u8 *save = &SUNbuff[slot * 384];
    int rows = sun_rows(SUNhold[slot]);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < SUN_W; ++j) gr_gfx_putpixel(SUN_X + j, SUNyold[slot] + i, save[24 * i + j]);
}
