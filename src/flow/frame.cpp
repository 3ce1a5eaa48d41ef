// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of play, and the extra-life palette flash that runs inside it.
#include <cstring>
#include "data/cavern.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "player/player.h"
#include "render/render.h"

void PlayGame() {
    CheckPause();
    CheckMusic();
    if (PAUSE == 0) {
        ++PLAYframe;
        for (int i = 0; i < SPEED; ++i) {
            gr_gfx_waitvr();
            gr_snd_update();
        }
        gr_gfx_flush();   // shows the frame drawn by the previous pass
        ExtraLife();

        RemoveSun();
        RemovePobby();
        RemoveGuardians();
        ClearPobbyCol();

        DrawKeys();   // opens the exit once no key is left
        DrawConv();
        DrawSwitches();
        DoCrumb();

        // Guardians first: they fill the mask the miner is tested against.
        DoHRobo();
        DoVRobo();
        DoSpecialRobo();
        DoPobby();

        DrawExit();   // over the miner where they overlap
        DrawAir();
        DoSun();
        DrawLives();
        PrintScore();
    }
    if (gr_keyb_pressed(1)) {   // Esc, paused or not
        MODE = 0;
        TITLEm = 0;
        GAMEm = 0;
        gr_snd_stopmod();
    }
    if (CHEAT == 1)
        DoCheat();
    else
        CheckCheat();
}

void ExtraLife() {
    if (EXTRAm == 1)
        DoExtra1();
    else if (EXTRAm == 2)
        DoExtra2();
}

void DoExtra1() {
    RotPal2();
    gr_gfx_palset(PALfade);
    if (EXTRAc++ == 12) {   // 13 rotated frames, then the restore
        EXTRAc = 0;
        EXTRAm = 2;
    }
}

void DoExtra2() {
    std::memcpy(PALfade, PALmain, sizeof PALfade);
    EXTRAc = 0;
    EXTRAm = 0;
    gr_gfx_palset(PALmain);
}

void RotPal2() {
    // Colour groups 1 to 14 each move down one place; group 1 goes to 14.
    u8 saved[48];
    std::memcpy(saved, PALfade + 48, 48);
    for (int i = 48; i < 720; ++i) PALfade[i] = PALfade[i + 48];
    std::memcpy(PALfade + 672, saved, 48);
}
