// SPDX-License-Identifier: GPL-3.0-or-later
// The ending: the last cavern's reward, the sunset and fade, two black
// frames, then the house with its lit window and the closing text, paged
// three lines at a time.
#include <cstring>
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "render/render.h"

static const int TEXT_LINES = 87;
static const int LINE_CHARS = 32;
static const int LAST_PAGE = 84;    // first line of the last page, which stays lit
static const int TEXT_ROW = 11;     // character row of a page's first line
static const int CLOSING = 17;      // the tune's position once the ending has played
// The tune's ending section lasts 7,200 retraces: 323 of them go by in the
// sunset and the black frames, 5,988 more before the last page shows. So
// the tune reaches its close on the 890th pass that starts on the last page;
// without a tune the ending ends then too.
static const u16 CLOSE_AFTER_LAST_PAGE = 890;

// Hold time of the page that starts at each line; only every third entry is a page.
const u16 EndPause[87] = {
    100, 0, 0, 200, 0, 0, 150, 0, 0, 250, 0, 0, 100, 0, 0, 60, 0, 0,
    100, 0, 0, 100, 0, 0, 100, 0, 0, 100, 0, 0, 100, 0, 0,      // 18..30
    100, 0, 0, 100, 0, 0, 100, 0, 0, 100, 0, 0,                 // 33..42
    50, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0, // 45..60
    50, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0,           // 63..75
    100, 0, 0, 50, 0, 0, 300, 0, 0,                             // 78..84
};

// The window image for each step of its animation.
const u16 WINDOW[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// When the window is being closed the sequence runs on without waiting, so
// the program can quit at once.
static bool quitting() { return gr_sys_quit_requested() != 0; }

void StartEnding() {
    GAMEm = 5;
    LASTm = 0;
    LASTc = 0;
    LASTp = 0;
    TEXTm = 0;
    TEXTink = 7;
}

void LastFirst() {
    gr_snd_stopmod();
    // The exit is left as it was, so an open one shows in its flashing form.
    LevelDoneExtra();
    if (!quitting()) gr_gfx_flush();

    FlashAndCountAir();   // as for any completed cavern

    if (SCORE > HISCORE) HISCORE = SCORE;
    // The closing tune plays whatever the music setting.
    gr_snd_unmute();
    gr_snd_playmod(32);
    LASTm = 1;
    LASTp = 0;
}

void LastFade() {
    const u8 pass = LASTp++;
    if (pass == 3) {
        // Every fourth pass the picture darkens a step; every fourth step the
        // sun sinks a row behind the line at row 48.
        LASTp = 0;
        PaletteFade(PALblack, PALfade);
        const u16 step = LASTc++;
        if (step == 3) {
            LASTc = 0;
            ++SUNy;
            --SUNh;
            if (SUNh == 0) LASTm = 2;
        }
        gr_gfx_flush();
        gr_gfx_palset(PALfade);
        RemoveSun();
        DoSun();
    } else {
        gr_gfx_flush();
        RemoveSun();
        DoSun();
        DrawAir();
        PrintScore();
    }
}

void LastClear() {
    gr_gfx_cls(0);
    gr_gfx_flush();
    // The sunset leaves LASTc at 0, so this ends on the second pass.
    if (LASTc++ == 1) {
        LASTm = 3;
        gr_gfx_palset(PALmain);
        LASTc = 0;
        LASTp = 0;
        TEXTm = 0;
        TEXTpause = 0;
        TEXTpoint = 0;
        TEXTink = 0;
        LASTpagec = 0;
    }
}

void DrawHouse() {
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) gr_gfx_putpixel(176 + c, r, GFXhouse[r * 32 + c]);
}

void DrawWindow(int image) {
    if (image < 0 || image >= 19) return;   // GFXwin holds 19 images
    const u8 *src = &GFXwin[image * 256];
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) gr_gfx_putpixel(184 + c, 8 + r, src[r * 16 + c]);
}

// The three lines of the page at TEXTpoint in the current INK. The text has
// no terminators, so each line is copied out with one; lines past the end of
// the text are not printed.
static void print_page() {
    char line[LINE_CHARS + 1];
    for (int i = 0; i < 3; ++i) {
        int n = TEXTpoint + i;
        if (n >= TEXT_LINES) break;
        std::memcpy(line, &EndText[n * LINE_CHARS], LINE_CHARS);
        line[LINE_CHARS] = 0;
        FontPrint(0, TEXT_ROW + i, line);
    }
}

// Brightness 0..63 runs the ink through the ramp 127 down to 112.
static void set_text_ink() { INK = static_cast<u8>(127 - TEXTink / 4); }

void FadeUpText() {
    ++TEXTink;
    if (TEXTink > 62) {
        TEXTpause = 0;
        if (TEXTpoint < LAST_PAGE)
            TEXTm = 1;
        else
            TEXTink = 63;   // the last page stays lit
    }
    set_text_ink();
    print_page();
}

void PauseText() {
    print_page();
    ++TEXTpause;
    // Only page starts are looked up; a TEXTpoint past the table ends the hold.
    if (TEXTpoint >= TEXT_LINES || TEXTpause == EndPause[TEXTpoint]) {
        TEXTpause = 0;
        TEXTm = 2;
    }
}

void FadeDownText() {
    --TEXTink;
    if (TEXTink == 0) {
        TEXTm = 0;
        TEXTpoint = static_cast<u8>(TEXTpoint + 3);   // this call already shows the next page
    }
    set_text_ink();
    print_page();
}

void DoText() {
    switch (TEXTm) {
    case 0: FadeUpText(); break;
    case 1: PauseText(); break;
    case 2: FadeDownText(); break;
    default: break;
    }
}

// The ending is over once the tune has played its closing section. Without
// a tune (no file, or one that would not load, position 0) nothing reports
// that, so the passes on the last page are counted instead.
static bool ending_over() {
    const int position = gr_snd_getmodpos();
    if (position == CLOSING) return true;
    if (position != 0 || TEXTpoint < LAST_PAGE) return false;
    return ++LASTpagec >= CLOSE_AFTER_LAST_PAGE;
}

void LastBit() {
    if (ending_over()) {
        // The tune has played its closing section: back to the title after this pass.
        MODE = 0;
        TITLEm = 0;
        GAMEm = 0;
        gr_snd_stopmod();
    }
    if (LASTp++ == 5) {
        LASTp = 0;
        if (LASTc++ == 15) LASTc = 0;
    }
    DrawHouse();
    DrawWindow(WINDOW[LASTc & 15]);
    DoText();
    gr_gfx_flush();
}

void LastExit() {
    switch (LASTm) {
    case 0: LastFirst(); break;
    case 1: LastFade(); break;
    case 2: LastClear(); break;
    case 3: LastBit(); break;
    default: break;
    }
}
