// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/overlay.h"
#include <cstddef>

// Walks the scaled picture pixel by pixel, drops what falls outside the target, and asks `inked`
// about each pixel that is left; a null target or a scale below 1 paints nothing.
void overlay_paint(u8 *pixels, int pitch, int width, int height, int x0, int y0, int scale, int units_w,
                   int units_h, bool (*inked)(int ux, int uy), u8 ink, u8 paper) {
    if (!pixels || scale < 1) return;
    const int w = units_w * scale, h = units_h * scale;
    for (int py = 0; py < h; ++py) {
        const int y = y0 + py;
        if (y < 0 || y >= height) continue;   // clipped to the picture
        for (int px = 0; px < w; ++px) {
            const int x = x0 + px;
            if (x < 0 || x >= width) continue;
            // At scale 3, px 3, 4 and 5 all divide down to unit 1.
            pixels[static_cast<size_t>(y) * pitch + x] = inked(px / scale, py / scale) ? ink : paper;
        }
    }
}
