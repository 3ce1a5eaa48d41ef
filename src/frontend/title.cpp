// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen: the picture with the piano, the tune, and the keys that
// lead to a game or the preferences. After a while without a key it gives
// way to the scroller, which leads to the demo.
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "render/render.h"

u8 TITLEwf = 2, TITLEwp = 0;
u32 TITLEidle = 0;

static const int POBBY_X = 232, POBBY_Y = 72;
static const int POBBY_PAPER = 39;   // what shows through the miner's empty pixels

void Titles() {
    switch (TITLEm) {
    case 0: TitleSetup(); break;
    case 1: DoPiano(); break;
    case 2: ClearPiano(); break;
    case 3: DoTitleScroll(); break;
    case 4: DoPrefs(); break;
    default: break;
    }
}

void TitleSetup() {
    std::memcpy(PALover, PALmain, sizeof PALover);
    ClearPianoKeys();
    TITLEwf = 2;
    TITLEwp = 0;
    SCROLLpos = 0;
    PIXELoff = 0;
    // The scroller's strip is filled in the title's paper, whatever colour
    // the loading screen or a game left in PAPER.
    PAPER = 0;
    UpdateScrollBuffer();
    FillPixelBuff();
    TITLEm = 1;
    TITLEidle = gr_retraces;
    // The title tune plays whatever the in-game music setting.
    gr_snd_playmod(13);
    gr_snd_unmute();
    TitleSetupExtra();
    // One frame of the finished picture in black, then the real colours.
    gr_gfx_palset(PALblack);
    gr_gfx_flush();
    gr_gfx_palset(PALmain);
}

void TitleSetupExtra() {
    gr_gfx_cls(TITLE_BORDER);
    PAPER = 0;
    for (int row = 0; row <= 23; ++row) FontPrint(0, row, "                                ");
    DrawFinal();
    SUNm = 1;
    SUNy = 32;
    SUNh = 16;
    DoSun();
    Fill1();
    Fill2();
    DrawPiano();
    DrawPobby4(TITLEwf);
    DrawTPlate2();
    DrawAirBG();
    ClearPianoKeys();
}

void DrawTPlate2() {
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 256; ++x) gr_gfx_putpixel(x, 128 + r, GFXtplate[r * 256 + x]);
    FontPrint2(8, 16, TPLATEtext);
}

void DrawPobby4(u8 frame) {
    if (frame >= 16) return;   // GFXpobby holds 16 frames
    const u8 *src = &GFXpobby[frame * 256];
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const u8 p = src[r * 16 + c];
            gr_gfx_putpixel(POBBY_X + c, POBBY_Y + r, p ? p : POBBY_PAPER);
        }
}

// A picture of w x h bytes at (x, y), every byte as stored, zero included.
static void draw_picture(const u8 *src, int x, int y, int w, int h) {
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) gr_gfx_putpixel(x + c, y + r, src[r * w + c]);
}

void Fill1() { draw_picture(&GFXfill[0], 152, 40, 16, 24); }
void Fill2() { draw_picture(&GFXfill[384], 176, 40, 72, 24); }

void DoPiano() {
    ClearPianoKeys();
    LightPianoKeys();
    UpdatePianoKeys();
    gr_gfx_flush();
    if (gr_keyb_pressed(59)) {
        TITLEm = 4;
        PREFSm = 0;
        gr_snd_stopmod();
    }
    // Tested after F1, so with both held the game starts.
    if (gr_keyb_pressed(28)) {
        TITLEm = 0;
        DEMOm = 0;
        MODE = 2;
        gr_snd_stopmod();
    }
    if (TITLEm != 1) return;
    // Left alone, the title moves on to the scroller and then the demo.
    if (gr_keyb_pressed(255))
        TITLEidle = gr_retraces;
    else if (gr_retraces - TITLEidle >= TITLE_IDLE_RETRACES)
        TITLEm = 2;
}
