// SPDX-License-Identifier: GPL-3.0-or-later
// The off-screen bitmap and the pixel operations, shared by both back ends.
#include <cstdlib>
#include <cstring>
#include "platform/backend.h"
#include "platform/gr.h"

s32 cl_width = 320, cl_height = 240;
s32 scrnwidth = 320, scrnheight = 240;
s32 xoffset = 32, yoffset = 24;

u8 *gr_fb = nullptr;
u8 gr_curpal[768];
u32 gr_retraces = 0;
volatile int gr_quit_request = 0;
int gr_scale = 0;

// Run before gr_fb_create, as the bitmap's size and row stride come from scrnwidth and scrnheight.
// The 256 x 192 play screen is centred: 320 x 240 gives offsets 32 and 24.
void gr_set_offsets() {
    scrnwidth = cl_width;
    scrnheight = cl_height;
    xoffset = (scrnwidth - 256) / 2;
    yoffset = (scrnheight - 192) / 2;
}

void gr_fb_create(int w, int h) {
    // Freeing first allows a repeated call. The new bitmap starts as colour 0; if calloc fails,
    // gr_fb is null and the drawing calls do nothing.
    std::free(gr_fb);
    gr_fb = static_cast<u8 *>(std::calloc(static_cast<size_t>(w) * h, 1));
}

void gr_fb_destroy() {
    std::free(gr_fb);
    gr_fb = nullptr;
}

void gr_gfx_fillbox2(int x, int y, int w, int h, int colour) {
    if (!gr_fb) return;
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    // The right edge is taken from the uncut x: x = -3 with w = 10 fills columns 0 to 6.
    int x1 = x + w > scrnwidth ? scrnwidth : x + w;
    int y1 = y + h > scrnheight ? scrnheight : y + h;
    for (int yy = y0; yy < y1; ++yy)
        if (x1 > x0) std::memset(gr_fb + yy * scrnwidth + x0, colour & 255, x1 - x0);
}

void gr_gfx_putrow2(int x, int y, const u8 *src, int n) {
    if (!gr_fb || y < 0 || y >= scrnheight || n <= 0) return;
    // `from` and `to` index src: x = -3 with n = 10 copies src[3] to src[9] into columns 0 to 6.
    const int from = x < 0 ? -x : 0;
    const int to = x + n > scrnwidth ? scrnwidth - x : n;
    if (to > from) std::memcpy(gr_fb + static_cast<size_t>(y) * scrnwidth + x + from, src + from, to - from);
}

void gr_gfx_fillbox(int x, int y, int w, int h, int colour) {
    gr_gfx_fillbox2(x + xoffset, y + yoffset, w, h, colour);
}

void gr_gfx_cls(int colour) {
    if (gr_fb) std::memset(gr_fb, colour & 255, static_cast<size_t>(scrnwidth) * scrnheight);
}

int gr_sys_quit_requested() { return gr_quit_request; }
