// SPDX-License-Identifier: CC-BY-SA-4.0
// The title scroller's text: 329 characters and a zero. It starts with 34
// spaces so that it runs in from the right, and ends in dots and spaces
// so that the last window (characters 289 to 321) shows no words.
// Character 127 is the copyright sign of the big font.
#include "frontend/frontend.h"

const char SCROLLtext[330] =
    "                                  "
    "........ GROTTAN ... "
    "\x7f"
    " 2026 PITLAMP SOFTWARE ... "
    "BY THE GROTTAN DEVELOPERS ... "
    "KEYS: O AND P ON THE TOP ROW MOVE LEFT AND RIGHT, "
    "SPACE ON THE BOTTOM ROW JUMPS, "
    "A TO G PAUSE, H TO L TUNE ON AND OFF ... "
    "GUIDE POBBY THE MINER THROUGH 20 LETHAL CAVERNS! "
    "....................."
    "                        ";

// The title's name plate: the copyright sign (character 127), a year and
// a name, sixteen characters in all.
const char TPLATEtext[17] = "\x7f" "2026 PITLAMP CO";
