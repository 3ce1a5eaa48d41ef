// SPDX-License-Identifier: GPL-3.0-or-later
// The lair guardian of cavern 4: it patrols its column until the last key
// is taken, then sinks to the bottom of its path and stays there, flashing.
#include "data/cavern.h"
#include "data/gfx.h"
#include "guardians/guardians.h"

void DrawGORBLE(u16 x, u16 y, u8 ink) {
    // Only the first of the two frames in the file is ever shown.
    DrawGuardianFrame(GFXgorble, sizeof GFXgorble, 0, x, y, 16 * (ink - 1));
}

void DoGorble() {
    // The key drawing opens the exit at the start of a frame, so this sees the
    // last key the frame after it was collected.
    if (cEXITm == 1) GORBLEm = 1;
    if (GORBLEm == 0) {
        if (GORBLEd == 0) {
            ++GORBLEy;
            if (GORBLEy > GORBLEmax) { GORBLEd = 1; --GORBLEy; }
        } else {
            --GORBLEy;
            if (GORBLEy < GORBLEmin) { GORBLEd = 0; ++GORBLEy; }
        }
    } else {
        GORBLEc = static_cast<u8>(GORBLEc == 7 ? 1 : GORBLEc + 1);
        ++GORBLEy;
        if (GORBLEy > GORBLEmax) --GORBLEy;
    }
    DrawGORBLE(GORBLEx, GORBLEy, GORBLEc);
    GORBLExold[old] = GORBLEx;
    GORBLEyold[old] = GORBLEy;
}

void RemoveGorble() {
    if (GORBLExold[old] != NONE16) FillPaperBox(GORBLExold[old], GORBLEyold[old], 16, 16);
}
