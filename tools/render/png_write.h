// SPDX-License-Identifier: GPL-3.0-or-later
// An 8-bit indexed bitmap written as an RGB PNG.
#pragma once
#include "data/types.h"

// pal holds 256 entries of 6-bit red, green, blue; each pixel is scaled up
// by `scale` in both directions. Returns false if the file cannot be written.
bool write_png(const char *path, const u8 *pixels, int w, int h, const u8 *pal, int scale);
