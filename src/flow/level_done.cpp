// SPDX-License-Identifier: GPL-3.0-or-later
// A cavern completed: the still last frame, the flashes, the air counted
// into the score, and the next cavern.
#include "data/cavern.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "player/player.h"
#include "render/render.h"

void LevelDoneExtra() {
    RemovePobby();
    RemoveGuardians();
    RemoveSun();

    // Everything as the last frame showed it, in the frame's order: what
    // lies under the guardians first; nothing moves or animates.
    if (cCONVy != 0)
        for (int i = 0; i < cCONVl; ++i)
            DrawConvBlock(static_cast<u16>(cCONVx + 8 * i), cCONVy, cCONVgfx, cCONVf);
    // Each drawing of a key steps its shade on, so the last frame showed the
    // shade before the current one.
    for (int j = 0; j < 5; ++j)
        if (cKEYs[j] == 1 && cKEYx[j] != NONE16 && cKEYy[j] != NONE16)
            DrawKeyBlock(cKEYx[j], cKEYy[j], cKEYgfx, bright2[(cKEYb[j] + 15) & 15]);
    DrawSwitches();
    for (int i = 0; i < 4; ++i) {
        if (cHROBOx[i] == NONE16) continue;
        unsigned frame = ((cHROBOx[i] & cHROBOanim[i]) >> 1) + cHROBOgfx[i];
        if (cHROBOd[i] != 0) frame += cHROBOflip[i];
        DrawHRobo(static_cast<u16>(cHROBOx[i] & 0xF8), cHROBOy[i], static_cast<u8>(frame), cHROBOink[i]);
    }
    for (int i = 0; i < 4; ++i) {
        if (cVROBOx[i] == NONE16) continue;
        // A vertical guardian stands at its own x and steps its frame after
        // each drawing: the last frame showed the one before the current.
        const unsigned frame = cVROBOgfx[i] + ((cVROBOanim[i] + 3) & 3);
        DrawVROBO(cVROBOx[i], cVROBOy[i], static_cast<u8>(frame), cVROBOink[i]);
    }
    switch (LEVEL) {
    case 4: DrawGORBLE(GORBLEx, GORBLEy, GORBLEc); break;
    case 7:
    case 11:
        // Only while it stands or falls; a landed ape is gone.
        if (KONGshownf != KONG_HIDDEN) DrawKONG(KONGx, KONGy, KONGshownf, KONGshownc);
        break;
    case 13:
        // A skylab on its way back to the top of a column was not drawn.
        for (int i = 0; i < 3; ++i)
            if (SKYshown[i]) DrawSky(SKYx[i], SKYy[i], SKYf[i], SKYc[i]);
        break;
    case 18:
        for (int i = 64 * old; i < 64 * old + 64 && i < 128; ++i)
            if (SPGx[i] != NONE16) DrawSPGBlock(SPGx[i], SPGy[i]);
        break;
    default: break;
    }

    PutPobby();
    DrawExit();
    DoSun();
    // The lives row must not step its animation here.
    const u8 music = MUSICon;
    MUSICon = 0;
    DrawLives();
    MUSICon = music;
}

// When the window is being closed the sequence runs on without waiting, so
// the program can quit at once.
static bool quitting() { return gr_sys_quit_requested() != 0; }

void FlashAndCountAir() {
    for (int i = 0; i < 8 && !quitting(); ++i) {
        gr_gfx_palset(PALwhite);
        gr_gfx_waitvr();
        gr_gfx_palset(PALmain);
        gr_gfx_waitvr();
    }
    // The air left is counted into the score, 9 points a pass.
    do {
        if (!quitting()) gr_gfx_flush();
        gr_snd_jump(cAIR * 100u + 6000u);
        gr_snd_jump2(cAIR * 100u + 4000u);
        gr_snd_update();
        DrawAir();
        --cAIR;
        SCORE += 9;
        PrintScore();
    } while (cAIR > 32);
}

void LevelDone() {
    gr_snd_stopmod();
    cEXITm = 0;   // the portal is shown closed
    LevelDoneExtra();
    if (!quitting()) gr_gfx_flush();

    FlashAndCountAir();

    LEVEL = LEVEL + 1 >= 20 ? 0 : LEVEL + 1;
    RestartCavern();
    if (!quitting()) gr_gfx_flush();
    GAMEm = 1;
    StartGameTune();
}
