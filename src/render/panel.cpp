// SPDX-License-Identifier: GPL-3.0-or-later
// The status panel under the cavern: air, scores and spare lives. The air
// bar and the score line also carry rules: running out of air, extra lives.
#include "data/cavern.h"
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "render/render.h"

static const int AIR_ROW = 136;     // top of the air strip
static const int BAR_ROW = 138;     // first of the bar's four rows
static const int BAR_LEFT = 32;
static const int AIR_EMPTY = 33;    // cAIR at which the miner suffocates
static const int LIVES_ROW = 168;
static const u8 CAP[4] = {122, 116, 119, 123};
static const u8 BODY[4] = {120, 114, 117, 121};

void DrawAirBG() {
    for (int r = 0; r < 8; ++r) gr_gfx_putrow(0, AIR_ROW + r, &GFXair[r * 256], 256);
    FontPrint2(0, 17, "AIR");
}

static void bar_column(int x, const u8 *colours) {
    if (x < 0) return;  // a wrapped-round air value: keep to the play screen
    for (int r = 0; r < 4; ++r) gr_gfx_putpixel(x, BAR_ROW + r, colours[r]);
}

void DrawAir() {
    // A unit of air every eighth call. The solar beam halves cAIRp and can
    // leave it at 0; counting down from there would wrap to 255 and hold the
    // air for 255 more calls, so 0 is taken as due now, like 1.
    if (cAIRp <= 1) {
        cAIRp = 8;
        --cAIR;
        if (cAIR <= AIR_EMPTY) {
            cAIR = AIR_EMPTY;
            cPOBBYm = 6;
        }
    } else {
        --cAIRp;
    }
    for (int r = 0; r < 4; ++r) gr_gfx_putrow(30, BAR_ROW + r, &GFXair[(BAR_ROW + r - AIR_ROW) * 256 + 30], 256 - 30);
    bar_column(BAR_LEFT, CAP);
    for (int r = 0; r < 4; ++r) gr_gfx_fillbox(BAR_LEFT + 1, BAR_ROW + r, cAIR - 2 - BAR_LEFT, 1, BODY[r]);
    bar_column(cAIR - 1, CAP);
}

void DrawBoot(int x, int y) {
    const u8 *img = &GFXover[256];
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 16; ++k)
            if (img[r * 16 + k]) gr_gfx_putpixel(x + k, y + r, img[r * 16 + k]);
}

void DrawLives() {
    // Only the low eight bits count, held at 8: at most seven spare miners
    // fit the row, whatever the count says.
    int n = LIVES & 0xFF;
    if (n > 8) n = 8;
    int shown = n > 1 ? n - 1 : 0;
    const u8 *img = &GFXpobby[(LIVESf & 15) * 256];
    for (int i = 0; i < shown; ++i)
        for (int r = 0; r < 16; ++r) gr_gfx_putrow(16 * i, LIVES_ROW + r, &img[r * 16], 16);
    if (CHEAT == 1) DrawBoot(16 * shown, LIVES_ROW);
    if (MUSICon == 1) {
        if (++LIVESp > 3) {
            LIVESp = 0;
            LIVESf = (LIVESf + 1) & 3;
        }
    }
}

void PrintScore() {
    INK = 6;
    PAPER = 0;
    FontPrint(20, 19, "Score");
    ShowSix(26, 19, SCORE);
    // One life per call; a score that jumped several thresholds collects the
    // rest on the following calls.
    if (SCORE >= EXTRA) {
        ++LIVES;
        EXTRA += EXTRAdelta;
        EXTRAc = 0;
        EXTRAm = 1;
    }
}

void PrintHighScore() {
    INK = 6;
    PAPER = 0;
    FontPrint(0, 19, "High Score");
    ShowSix(11, 19, HISCORE);
}
