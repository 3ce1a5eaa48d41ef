// SPDX-License-Identifier: GPL-3.0-or-later
// Play it now: the edited cavern in the game's own frame of play, in the
// editor's window, until Esc, a death or the exit.
#include <cstdio>
#include "data/cavern.h"
#include "editor/document.h"
#include "editor/window.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/pointer.h"

void ed_play() {
    // The game takes a cavern on trust: one the validator faults could send
    // it outside its tables, so only a cavern without errors is played.
    for (const EdFinding &f : ed_findings(EDcave))
        if (f.error) {
            EDstatus = "MEND THE ERRORS FIRST";
            return;
        }
    EDstatus = "PLAYING: ESC COMES BACK";
    ed_draw();
    // The key that asked for play is let go first (for two seconds at most):
    // P is also the game's "right" and would walk the miner off at once.
    for (int tick = 0; tick < 120 && gr_keyb_pressed(255) && !gr_sys_quit_requested(); ++tick) gr_gfx_waitvr();
    xoffset = ED_PLAY_X;
    yoffset = ED_PLAY_Y;

    // A game in this cavern, as a new game starts one.
    MODE = 2;
    ResetGameCounters();
    LEVEL = static_cast<u8>(EDcave);
    GAMEm = 1;
    PAUSE = 0;
    RestartCavern();
    gr_gfx_palset(PALmain);
    gr_gfx_flush();
    StartGameTune();
    while (MODE == 2 && GAMEm == 1 && !gr_sys_quit_requested()) {
        PlayGame();
        gr_keyb_update();
    }
    const unsigned air_left = cAIR > 32 ? cAIR - 32 : 0;
    char said[80];
    if (GAMEm == 2) {
        // The death's fading steps, then back; the life is not taken.
        while (GAMEm == 2 && DEATHm == 0 && DEATHc < 7 && !gr_sys_quit_requested()) Killed();
        std::snprintf(said, sizeof said, "THE MINER DIED");
    } else if (GAMEm == 3 || GAMEm == 5) {
        gr_snd_stopmod();
        FlashAndCountAir();
        std::snprintf(said, sizeof said, "COMPLETED, AIR LEFT %u", air_left);
    } else {
        std::snprintf(said, sizeof said, "BACK FROM PLAY");
    }
    gr_snd_stopmod();
    MODE = 2;
    GAMEm = 0;
    PAUSE = 0;
    gr_gfx_palset(PALmain);
    gr_keyb_forget_typed();
    EDstatus = said;
    std::fprintf(stderr, "grottan-edit: cavern %d: %s\n", EDcave, said);
}
