// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences screen: a frame of running colours, the credits, and the
// game speed and melody stepped with F2 and F4.
#include <cstring>
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "render/render.h"

u8 PREFSh1 = 0, PREFSh2 = 0, PREFSh3 = 0;

static const int VALUE_ROW = 29;
static const int SPEED_COL = 16, MAPS_COL = 28, MUSIC_COL = 40;

struct ShownValue {
    const char *text;
    u8 ink;
};
static const ShownValue speed_values[5] = {
    {" SILLY! ", 1}, {"  HARD  ", 3}, {"  1997  ", 4}, {"ORIGINAL", 7}, {" BORING ", 5},
};
static const ShownValue music_values[2] = {{"  1997  ", 4}, {"ORIGINAL", 7}};

static const PrefsLine option_lines[3] = {
    {15, 27, "`f    F2          F3          F4"},
    {15, 28, "`bGame Speed    Levels      Melody"},
    {15, 29, "`c ORIGINAL    ORIGINAL    ORIGINAL"},
};

void DoPrefs() {
    if (PREFSm == 0)
        SetupPrefs();
    else if (PREFSm == 1)
        PrefsUpdate();
}

void SetupPrefs() {
    std::memcpy(PALover, PALmain, sizeof PALover);
    DoPrefsExtra();
    gr_gfx_flush();
    gr_gfx_palset(PALover);
    PREFSh1 = PREFSh2 = PREFSh3 = 0;
    PREFSm = 1;
    gr_snd_playmod(18);
}

// The outer ring of the 32 x 24 grid, clockwise from the top left corner,
// in the colours 240..254 that RotPal runs along.
static void draw_frame() {
    u8 k = 240;
    auto cell = [&k](int col, int row) {
        PAPER = k;
        FontPrint(col, row, " ");
        k = k == 254 ? 240 : static_cast<u8>(k + 1);
    };
    for (int col = 0; col <= 31; ++col) cell(col, 0);
    for (int row = 1; row <= 23; ++row) cell(31, row);
    for (int col = 30; col >= 0; --col) cell(col, 23);
    for (int row = 22; row >= 1; --row) cell(0, row);
}

void DoPrefsExtra() {
    gr_gfx_cls(0);
    draw_frame();
    PAPER = 0;
    INK = 7;
    for (const PrefsLine &line : CREDITSlines) FontPrintSmall(line.col, line.row, line.text);
    for (const PrefsLine &line : option_lines) FontPrintSmall(line.col, line.row, line.text);
    PrintSpeed();
    PrintMaps();
    PrintMusic();
}

// One held-key latch: true on the pass in which the key has been let go.
static bool released(int key, u8 &latch) {
    bool up = false;
    if (latch == 1) {
        up = !gr_keyb_pressed(key);
        latch = 0;
    }
    if (gr_keyb_pressed(key)) latch = 1;
    return up;
}

void PrefsUpdate() {
    RotPal();
    gr_gfx_flush();
    gr_gfx_palset(PALover);
    if (released(60, PREFSh1)) SPEED = SPEED == 4 ? 0 : static_cast<u8>(SPEED + 1);
    released(61, PREFSh2);   // the level set cannot be changed here
    if (released(62, PREFSh3)) MUSICtype = static_cast<u8>((MUSICtype + 1) & 1);
    if (gr_keyb_pressed(1)) {
        MODE = 0;
        TITLEm = 0;
        gr_snd_stopmod();
    }
    PrintSpeed();
    PrintMaps();
    PrintMusic();
}

void PrintSpeed() {
    if (SPEED > 4) return;
    INK = speed_values[SPEED].ink;
    FontPrintSmall(SPEED_COL, VALUE_ROW, speed_values[SPEED].text);
}

void PrintMaps() {
    // dataname need not be terminated within its 80 bytes.
    char name[sizeof dataname + 1];
    const size_t n = strnlen(dataname, sizeof dataname);
    std::memcpy(name, dataname, n);
    name[n] = 0;
    INK = 7;
    FontPrintSmall(MAPS_COL, VALUE_ROW, name);
}

void PrintMusic() {
    if (MUSICtype > 1) return;
    INK = music_values[MUSICtype].ink;
    FontPrintSmall(MUSIC_COL, VALUE_ROW, music_values[MUSICtype].text);
}
