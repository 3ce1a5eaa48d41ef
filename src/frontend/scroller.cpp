// SPDX-License-Identifier: GPL-3.0-or-later
// The title's scroller: a line of text moving one pixel a pass under the
// piano while the miner walks on the spot; at its end the demo starts.
#include "data/gfx.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "render/render.h"

char SCROLLbuff[34] = "                                 ";
u16 SCROLLpos = 0, PIXELoff = 0;
u8 PIXELbuff[2112];

static const int WINDOW_CHARS = 33;
static const int ROW_BYTES = WINDOW_CHARS * 8;   // 264
static const u16 LAST_WINDOW = 289;              // the last window starts here
static const int SCROLL_Y = 152;
static const int TEXT_INK = 102, SHADE_INK = 107;

void ClearPiano() {
    ClearPianoKeys();
    UpdatePianoKeys();
    gr_gfx_flush();
    TITLEm = 3;
    SCROLLpos = 0;
}

void UpdateScrollBuffer() {
    for (int i = 0; i < WINDOW_CHARS; ++i) {
        // Past the end of the text the window shows spaces.
        const unsigned at = SCROLLpos + i;
        SCROLLbuff[i] = at < sizeof SCROLLtext - 1 ? SCROLLtext[at] : ' ';
    }
    SCROLLbuff[WINDOW_CHARS] = 0;
}

void FillPixelBuff() {
    for (int j = 0; j < WINDOW_CHARS; ++j) {
        const u16 g = static_cast<u16>((static_cast<u8>(SCROLLbuff[j]) - 32) * 64);
        // A code below 32 would wrap to a glyph far past the font: blank cell.
        const bool glyph = g + 64 <= static_cast<int>(sizeof fontb);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                u8 p = PAPER;
                if (glyph && fontb[g + r * 8 + c] != 0) p = TEXT_INK;
                if (glyph && GFXfant[g + r * 8 + c] != 0) p = SHADE_INK;
                PIXELbuff[r * ROW_BYTES + j * 8 + c] = p;
            }
    }
}

void DrawScroll() {
    const int off = PIXELoff & 7;   // the window is 8 pixels wider than the screen
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 256; ++x) gr_gfx_putpixel(x, SCROLL_Y + r, PIXELbuff[r * ROW_BYTES + x + off]);
}

void DoTitleScroll() {
    gr_gfx_flush();
    if (TITLEwp++ == 15) {
        TITLEwp = 0;
        TITLEwf = static_cast<u8>((TITLEwf + 2) & 7);
    }
    DrawPobby4(static_cast<u8>(TITLEwf + 4));
    DrawScroll();
    // The tune plays on, and the piano with it.
    ClearPianoKeys();
    LightPianoKeys();
    UpdatePianoKeys();
    if (PIXELoff++ == 7) {
        PIXELoff = 0;
        if (SCROLLpos++ == LAST_WINDOW) {
            // The whole text has gone by: on to the demo, with a game's tune.
            TITLEm = 0;
            DEMOm = 0;
            MODE = 1;
            gr_snd_playmod(MUSICtype != 0 ? 9 : 0);
        } else {
            UpdateScrollBuffer();
            FillPixelBuff();
        }
    }
    if (gr_keyb_pressed(59)) {
        TITLEm = 4;
        PREFSm = 0;   // the tune plays on
    }
    if (gr_keyb_pressed(28)) {
        TITLEm = 0;
        DEMOm = 0;
        MODE = 2;
    }
}
