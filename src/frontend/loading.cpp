// SPDX-License-Identifier: GPL-3.0-or-later
// The loading screen: the version text and two block pictures taking turns
// until a key is pressed.
#include <cstring>
#include "data/gfx.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "render/render.h"
#include "shell/shell.h"

u8 LOADp = 0;

static const int PICTURE_ROW = 9;   // text row of the pictures' top
static const u8 LOAD_PASSES = 24;   // each picture stays this many passes + 1

// Picture p as 32 x 8 cells, each cell filled with its byte's colour.
static void draw_picture(int p) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 32; ++c) {
            PAPER = GFXload[(p * 8 + r) * 32 + c];
            FontPrint(c, PICTURE_ROW + r, " ");
        }
}

void DoLoading() {
    // VERSION need not be terminated within its ten bytes.
    char version[sizeof VERSION + 1];
    const size_t n = strnlen(VERSION, sizeof VERSION);
    std::memcpy(version, VERSION, n);
    version[n] = 0;
    PAPER = 0;
    INK = 124;
    FontPrint(32 - static_cast<int>(n), 23, version);

    int picture = 0;
    for (;;) {
        if (LOADp == 0) {
            picture ^= 1;   // picture 1 comes first
            draw_picture(picture);
            gr_gfx_flush();
        } else {
            gr_gfx_waitvr();
        }
        if (LOADp++ == LOAD_PASSES) LOADp = 0;
        gr_keyb_update();
        // The window's close button must not leave the program stuck here.
        if (gr_keyb_pressed(255) || gr_sys_quit_requested()) break;
    }
    MODE = 0;
}
