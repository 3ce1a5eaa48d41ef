// SPDX-License-Identifier: GPL-3.0-or-later
// Small pictures the window paints over the game's picture (the volume
// display, the pause sign), built of square units of `scale` pixels, each
// unit in one of two colours. The game's bitmap never holds them.
#pragma once
#include "data/types.h"

// Paints `units_w` x `units_h` units into an 8-bit picture at (x, y),
// clipped to it: `ink` where inked(ux, uy) says so, `paper` elsewhere.
void overlay_paint(u8 *pixels, int pitch, int width, int height, int x, int y, int scale, int units_w,
                   int units_h, bool (*inked)(int ux, int uy), u8 ink, u8 paper);
