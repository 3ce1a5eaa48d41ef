// SPDX-License-Identifier: GPL-3.0-or-later
// The five working palettes and the two palette effects.
#include "platform/gr.h"

u8 PALmain[768], PALblack[768], PALwhite[768], PALfade[768], PALover[768];

int PaletteFade(const u8 *target, u8 *work) {
    int moved = 0;
    for (int i = 0; i < 768; ++i) {
        if (work[i] < target[i]) { ++work[i]; moved = 1; }
        else if (work[i] > target[i]) { --work[i]; moved = 1; }
    }
    return moved;
}

// Entries 240..254 of PALover move down one place; 240 wraps to 254.
void RotPal() {
    u8 r = PALover[720], g = PALover[721], b = PALover[722];
    for (int i = 720; i < 762; ++i) PALover[i] = PALover[i + 3];
    PALover[762] = r; PALover[763] = g; PALover[764] = b;
}
