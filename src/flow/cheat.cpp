// SPDX-License-Identifier: GPL-3.0-or-later
// Cheat mode: a six-digit code typed during play, then cavern selection and
// a lives refill on the digit keys.
#include "flow/game.h"
#include "platform/gr.h"

// The code as logical key codes, in typing order: the digits 4 1 7 3 5 0.
const u8 CHEATkey[6] = {5, 2, 8, 4, 6, 11};

void CheckCheat() {
    // Only a state restored from outside could hold more; start the entry again.
    if (CHEATp > 5) CHEATp = 0;
    // A digit of the code counts when it is let go.
    if (CHEATh == 1 && !gr_keyb_pressed(CHEATkey[CHEATp])) {
        ++CHEATp;
        CHEATh = 0;
        if (CHEATp == 6) {
            CHEAT = 1;
            return;
        }
    }
    // CHEATp is 0..5 here, so CHEATkey is never read past its end.
    if (gr_keyb_pressed(CHEATkey[CHEATp]))
        CHEATh = 1;
    else if (gr_keyb_pressed(255))
        CHEATp = 0;   // anything else starts the entry again
}

void DoCheat() {
    // Digits 1..5 add up to the cavern number; 20..31 mean the first cavern.
    unsigned n = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (gr_keyb_pressed(2 + bit)) n += 1u << bit;
    if (n > 19) n = 0;

    // Held down, 6 restarts the chosen cavern in every frame.
    if (gr_keyb_pressed(7)) {
        gr_snd_stopmod();
        LEVEL = static_cast<u8>(n);
        ChangeLevelCheat();
    }
    if (gr_keyb_pressed(8) && gr_keyb_pressed(9) && gr_keyb_pressed(11)) LIVES = 12;
}

void ChangeLevelCheat() {
    // The score, the lives, GAMEm and the palette stay as they are.
    RestartCavern();
    gr_gfx_flush();
    StartGameTune();
}
