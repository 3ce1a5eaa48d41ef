// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state machine, the start of a game and of every cavern.
#include <cstring>
#include "data/cavern.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "player/player.h"
#include "render/render.h"

void DoGame() {
    switch (GAMEm) {
    case 0: GameSetup(); break;
    case 1: PlayGame(); break;
    case 2: Killed(); break;
    case 3: LevelDone(); break;
    case 4: GameOver(); break;
    case 5: LastExit(); break;
    default: break;
    }
    // F12 jumps to the ending, again on every pass while it is held; but
    // only while the game still runs after its step: once Esc, the game-over
    // sequence or the ending itself has handed over to the title, the game
    // that was left must not come back.
    if (gr_keyb_pressed(88) && MODE == 2 && GAMEm != 0) StartEnding();
    // The window says so while the game stands paused.
    gr_gfx_pausesign(MODE == 2 && GAMEm == 1 && PAUSE == 1);
}

void StartGameTune() {
    gr_snd_playmod(MUSICtype != 0 ? 9 : (LEVEL == 19 ? 22 : 0));
    if (MUSICon != 0)
        gr_snd_unmute();
    else
        gr_snd_mute();
}

void DrawCavernScene() {
    DrawCurrentLevel();
    DrawConv();
    DrawKeys();
    DrawSwitches();
    DrawExit();
    DrawTPlate();
    DrawAirBG();
}

void DrawStartPanel() {
    DrawExit();
    DrawAir();
    // Spaces in the current paper clear the panel under the air bar.
    for (int row = 18; row <= 23; ++row) FontPrint(0, row, "                                ");
    PrintScore();
    PrintHighScore();
    DrawLives();
}

void DrawCavernStart(int with_miner) {
    DrawCavernScene();
    // Everything takes one step, so the first frame shown has them moved once.
    if (with_miner) DoPobby();
    DoHRobo();
    DoVRobo();
    DoSpecialRobo();
    DrawStartPanel();
}

void DrawLevel() { DrawCavernStart(1); }

void RestartCavern() {
    CopyLevelInfo();
    PLAYframe = 0;
    DrawLevel();
}

void ResetGameCounters() {
    LEVEL = 0;
    SCORE = 0;
    LIVES = static_cast<u16>(cheat_lives);
    LIVESf = 0;
    LIVESp = 0;
    EXTRA = 10000;
    EXTRAdelta = 10000;
    EXTRAm = 0;
    EXTRAc = 0;
}

void GameSetup() {
    std::memset(PALwhite, 63, sizeof PALwhite);
    std::memset(PALblack, 0, sizeof PALblack);
    std::memcpy(PALfade, PALmain, sizeof PALfade);
    std::memcpy(PALover, PALmain, sizeof PALover);

    ResetGameCounters();
    RestartCavern();
    gr_gfx_palset(PALmain);
    gr_gfx_flush();

    // Cheat mode, the speed and the music setting carry over between games.
    GAMEm = 1;
    OVERm = 0;
    CHEATp = 0;
    CHEATh = 0;
    PAUSE = 0;
    StartGameTune();
}

void CheckPause() {
    auto pause_key = [] {
        for (int code = 30; code <= 34; ++code)
            if (gr_keyb_pressed(code)) return true;
        return false;
    };
    if (PAUSE == 0 && pause_key()) PAUSE = 1;
    // Letting go of the pause key is not enough: another key resumes.
    if (PAUSE == 1 && !pause_key() && gr_keyb_pressed(255)) PAUSE = 0;
}

void CheckMusic() {
    for (int code = 35; code <= 38; ++code)
        if (gr_keyb_pressed(code)) {
            // No latch: the setting flips in every frame the key is down.
            MUSICon = (MUSICon + 1) & 1;
            if (MUSICon == 1)
                gr_snd_unmute();
            else
                gr_snd_mute();
            return;
        }
}
