// SPDX-License-Identifier: GPL-3.0-or-later
// Game over: a boot comes down on the miner, then the two words in running
// colours; the high score is updated on the way back to the title.
#include "data/gfx.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "render/render.h"

static const int SCENE_BG = 254;     // background of the scene and of the images
static const int SCENE_X = 120;      // column of the miner, plinth and boot
static const int BOOT_REST = 96;     // the boot's last row, right over the miner
static const int TEXT_FRAMES = 200;  // the text shows for this many frames + 1

// A 16 x 16 image drawn opaque: its zero bytes take the scene's background.
static void draw_opaque(int x, int y, const u8 *image) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            u8 p = image[r * 16 + c];
            gr_gfx_putpixel(x + c, y + r, p ? p : SCENE_BG);
        }
}

void DrawOver(int x, int y, int image) {
    draw_opaque(x, y, &GFXover[(image & 1) * 256]);   // the file holds two images
}

void DrawPobby2() {
    draw_opaque(SCENE_X, 96, &GFXpobby[2 * 256]);
}

void OverSetup() {
    BOOTy = 0;
    gr_gfx_cls(0);
    PAPER = SCENE_BG;
    for (int row = 0; row <= 15; ++row) FontPrint(0, row, "                                ");
    DrawPobby2();
    DrawOver(SCENE_X, 112, 0);
    DrawOver(SCENE_X, BOOTy, 1);
    // The plate keeps the name of the cavern where the game ended.
    DrawTPlate();
    DrawAirBG();
    PrintScore();
    PrintHighScore();
    gr_gfx_flush();
    OVERm = 1;
    OVERp = 0;
    PAPER = 0;
}

void DoBoot() {
    // Nothing erases the boot, so its top row leaves a trail behind it.
    DrawOver(SCENE_X, BOOTy, 1);
    gr_snd_jump(static_cast<unsigned>(BOOTy) * BOOTy + 4000u);
    ++BOOTy;
    if (BOOTy > BOOT_REST) {
        OVERm = 2;
        OVERink = 1;
        for (int i = 720; i < 768; ++i) PALover[i] = 0;   // entries 240..255 go black
    }
    RotPal();
    gr_gfx_palset(PALover);
    gr_gfx_flush();
}

void GameText1() {
    static const struct { u8 col; char letter[2]; } letters[8] = {
        {10, "G"}, {11, "a"}, {12, "m"}, {13, "e"},
        {18, "O"}, {19, "v"}, {20, "e"}, {21, "r"},
    };
    PAPER = 0;
    for (int i = 0; i < 8; ++i) {
        // Seven steps a frame leave the next frame's first letter one colour lower.
        if (i > 0) OVERink = static_cast<u8>((OVERink + 1) & 7);
        INK = OVERink;
        FontPrint(letters[i].col, 6, letters[i].letter);
    }
}

void DoOverText() {
    GameText1();
    gr_gfx_flush();
    ++OVERp;
    if (OVERp > TEXT_FRAMES) {
        MODE = 0;
        TITLEm = 0;
        DEMOm = 0;
        GAMEm = 0;
        OVERm = 0;
        if (SCORE > HISCORE) HISCORE = SCORE;
    }
}

void GameOver() {
    switch (OVERm) {
    case 0: OverSetup(); break;
    case 1: DoBoot(); break;
    case 2: DoOverText(); break;
    default: break;
    }
}
