// SPDX-License-Identifier: CC-BY-SA-4.0
// The preferences screen's title and credits block, in the small font.
// `b to `g set the ink (colours 2 to 7) for the characters after them; the
// small font shows lower case as capitals. Character 127 is its copyright
// sign. The people named are the Grottan developers; the thanks go to the
// caverns' own hazards and guardians.
#include "frontend/frontend.h"

const PrefsLine CREDITSlines[19] = {
    {24, 2, "`fGrottan PC"},
    {23, 3, "`g\x7f" " 2026 `ePitlamp`g Co."},
    {10, 4, "`gCode and art by `ethe Grottan developers`g 2026"},
    {7, 5, "`gTunes `eand `fsounds`g by `fthe Grottan developers`g, 2026."},
    {18, 6, "`gCaverns `e1-20 `fby the team`g '26"},
    {7, 8, "`dDesign`g & `dcaverns`e ........... `fGrottan`e developers"},
    {7, 9, "`dProgramming`e ................. `fGrottan`e developers"},
    {7, 10, "`dGraphics`e .......... `fthe`d pixel`g-`dpushers`f of`e Grottan"},
    {7, 11, "`dMusic and sound`e ............. `fGrottan`e developers"},
    {3, 13, "`dOur thanks go to all of them down below, for their parts:"},
    {3, 15, "`fThe beast in the well`d .......... `efor settling down at last"},
    {3, 16, "`fThe apes`d .................. `efor staying behind their walls"},
    {3, 17, "`fThe skylabs`d .................... `efor falling one at a time"},
    {3, 19, "`fThe sunbeam`d .................... `efor lighting up the vault"},
    {3, 20, "`fThe conveyor belts`d ............... `efor never once stopping"},
    {3, 21, "`fEvery guardian`d ................... `efor keeping to its path"},
    {5, 22, "`c...and to you, for guiding Pobby through the caverns!!"},
    {13, 24, "`fGrottan is yours to share and enjoy!!"},
    {4, 25, "`ePress Esc for the title screen... Good luck down there!!"},
};
