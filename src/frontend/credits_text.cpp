// The preferences screen's title and credits block, in the small font.
// `b to `g set the ink (colours 2 to 7) for the characters after them; the
// small font shows lower case as capitals. Character 127 is its copyright
// sign. Everyone named here is the Grottan team or a fictional crew.
#include "frontend/frontend.h"

const PrefsLine CREDITSlines[19] = {
    {24, 2, "`fGrottan PC"},
    {23, 3, "`g\x7f" " 2026 `ePitlamp`g Co."},
    {10, 4, "`gCode and art by `ethe Grottan developers`g 2026"},
    {7, 5, "`gTunes: `ePitlamp Music`f / `gsounds: `fthe Workshop`g, 2026"},
    {18, 6, "`gCaverns `e1-20 `fby the team`g '26"},
    {7, 8, "`dDesign`g & `dcaverns`e ........... `fGrottan`e developers"},
    {7, 9, "`dProgramming`e ................. `fGrottan`e developers"},
    {7, 10, "`dGraphics`e .......... `fthe`d pixel`g-`dpushers`f of`e Grottan"},
    {7, 11, "`dMusic and sound`e ............. `fGrottan`e developers"},
    {3, 13, "`dThanks for all the help, tea and patience go out to them:"},
    {3, 15, "`fThe night shift`d ........... `efor testing every cavern twice"},
    {3, 16, "`fThe lamp room`d ............. `efor keeping the lights burning"},
    {3, 17, "`fThe canary`d .............. `efor singing when the air ran low"},
    {3, 19, "`fEveryone at Pitlamp`d .......... `efor the endless cups of tea"},
    {3, 20, "`fThe conveyor fitters`d ........... `efor belts that never stop"},
    {3, 21, "`fOur patient families`d .......... `efor waiting up every night"},
    {5, 22, "`c...and to you, for guiding Pobby through the caverns!!"},
    {13, 24, "`fGrottan is yours to share and enjoy!!"},
    {4, 25, "`ePress Esc for the title screen... Good luck down there!!"},
};
