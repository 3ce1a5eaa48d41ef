// SPDX-License-Identifier: GPL-3.0-or-later
// The attract-mode demo: the caverns one after another with their guardians
// and hazards running, but nobody playing; any key returns to the title.
#include <cstring>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "render/render.h"

static const u8 DEMO_LAST_FRAME = 60;   // a cavern shows for this many frames + 1

void DoDemo() {
    switch (DEMOm) {
    case 0:
        LEVEL = KWARN != 0 ? 20 : 0;
        DemoSetup();
        break;
    case 1: RunDemo(); break;
    case 2: NextDemo(); break;
    default: break;
    }
}

void DemoSetup() {
    // The level-set selector would show caverns 20..39, but the tables hold
    // only 0..19: cavern 20 + n is shown as cavern n, so nothing is read
    // outside the tables and every cavern's own hazard runs.
    if (LEVEL >= NUM_CAVERNS) LEVEL = static_cast<u8>(LEVEL % NUM_CAVERNS);
    DEMOm = 1;
    DEMOp = 0;
    LIVES = 3;
    LIVESp = 0;
    LIVESf = 0;
    std::memset(PALwhite, 63, sizeof PALwhite);
    std::memset(PALblack, 0, sizeof PALblack);
    std::memcpy(PALfade, PALmain, sizeof PALfade);
    std::memcpy(PALover, PALmain, sizeof PALover);
    CopyLevelInfo();
    DrawDemoLevel();
    gr_gfx_flush();
    gr_gfx_palset(PALmain);
}

void NextDemo() {
    LEVEL = LEVEL >= NUM_CAVERNS - 1 ? 0 : static_cast<u8>(LEVEL + 1);
    DemoSetup();
}

// The full redraw of a game's cavern start without the miner's step; the
// scores shown are those the last game left.
void DrawDemoLevel() { DrawCavernStart(0); }

void RunDemo() {
    // Nobody plays: the miner stands below the cavern, out of every beam's reach.
    cPOBBYx = 0;
    cPOBBYy = 128;
    RemoveGuardians();
    DrawKeys();
    DrawConv();
    DrawSwitches();
    DoHRobo();
    DoVRobo();
    DoSpecialRobo();
    DrawExit();
    DrawAir();
    DrawLives();
    if (++DEMOp > DEMO_LAST_FRAME) {
        DEMOm = 2;
        LevelDoneExtra();
        gr_gfx_flush();
        for (int i = 0; i < 8; ++i) {
            gr_gfx_palset(PALwhite);
            gr_gfx_flush();
            gr_gfx_palset(PALmain);
            gr_gfx_flush();
        }
    }
    for (int i = 0; i < SPEED; ++i) {
        gr_gfx_waitvr();
        gr_snd_update();
    }
    gr_gfx_flush();
    if (gr_keyb_pressed(255)) {
        MODE = 0;
        TITLEm = 0;
        gr_snd_stopmod();
    }
}
