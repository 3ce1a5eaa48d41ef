// SPDX-License-Identifier: GPL-3.0-or-later
// The sign "PAUSED" that the window shows over its picture while the game
// is paused, centred in the border above the play screen. Like the volume
// display it is painted over the window's picture only: the game's bitmap,
// the recordings and the headless runs do not hold it.
#pragma once
#include "data/types.h"

// Size in pixels at magnification `scale` (one unit a game pixel at 1).
int pause_sign_width(int scale);
int pause_sign_height(int scale);
// Where it sits, in display pixels of the game's size.
int pause_sign_x();
int pause_sign_y();
// Paints it into an 8-bit picture at (x, y), clipped to it.
void pause_sign_paint(u8 *pixels, int pitch, int width, int height, int x, int y, int scale, u8 ink, u8 paper);
