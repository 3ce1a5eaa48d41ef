// SPDX-License-Identifier: GPL-3.0-or-later
// The miner's death: the fade, the life taken away, and the restart.
#include "data/cavern.h"
#include "flow/game.h"
#include "platform/gr.h"

void DoDeath() {
    GAMEm = 2;
    DEATHm = 0;
    DEATHc = 0;
    gr_snd_stopmod();
    gr_snd_die(22050);
}

void Killed() {
    if (DEATHm == 0) {
        if (DEATHc++ == 7) {
            DEATHm = 1;
            LIVES = static_cast<u16>(LIVES - 1);
            if (LIVES == 0) GAMEm = 4;
        } else {
            // Only the colours darken; the picture stays as it died.
            for (int i = 0; i < 8; ++i) PaletteFade(PALblack, PALfade);
            gr_gfx_palset(PALfade);
        }
    } else if (DEATHm == 1) {
        RestartCavern();   // also resets DEATHm, DEATHc and PALfade
        gr_gfx_palset(PALmain);
        gr_gfx_flush();
        GAMEm = 1;
        StartGameTune();
    }
}
