// SPDX-License-Identifier: GPL-3.0-or-later
// The solar beam of cavern 18: it enters at the top of column 23, runs down
// through empty cells, turns left and down again at every guardian in its
// way, and drains the miner's air twice as fast while he stands in it.
#include "data/cavern.h"
#include "guardians/guardians.h"
#include "platform/gr.h"

namespace {
const u16 BEAM_START_COLUMN = 23;
const u16 LEFT_EDGE = 0, BOTTOM_EDGE = 15;   // the beam never enters these
const int SLOT_CELLS = 64;

u8 CellCode(u16 X, u16 Y) { return cMAP[Y * 32 + X]; }

// Whether guardian box (gx, gy) overlaps the 8 x 8 square at (px, py).
bool Overlaps(int px, int py, int gx, int gy) {
    return px + 7 >= gx && px <= gx + 15 && py + 7 >= gy && py <= gy + 15;
}

// Beam pixels keep the brightness step of what lay there.
int BeamColour(int v) {
    const int shade = v & 15;
    return shade < 4 ? 96 : 92 + shade;
}
}

int SPGCheckRobo(u16 X, u16 Y) {
    const int px = X * 8, py = Y * 8;
    int hits = 0;
    for (int i = 0; i < 4; ++i) {
        // The stored x counts, not the column the guardian is drawn at.
        if (cHROBOx[i] != NONE16 && Overlaps(px, py, cHROBOx[i], cHROBOy[i])) ++hits;
        if (cVROBOx[i] != NONE16 && Overlaps(px, py, cVROBOx[i], cVROBOy[i])) ++hits;
    }
    return hits;
}

void FindSPG() {
    u16 *xs = SPGx + SLOT_CELLS * old;
    u16 *ys = SPGy + SLOT_CELLS * old;
    for (int k = 0; k < SLOT_CELLS; ++k) { xs[k] = NONE16; ys[k] = NONE16; }
    int n = 0;
    u16 X = BEAM_START_COLUMN, Y = 0;
    bool down = true;
    // Every pass moves one cell down or left, so the walk ends within 37
    // passes and stays inside columns 1-23 and rows 0-14 of the map.
    for (;;) {
        const u8 code = CellCode(X, Y);
        const int hit = SPGCheckRobo(X, Y);
        if (code == 0) {
            // The guardian's own cell is lit before the beam turns in it.
            xs[n] = X; ys[n] = Y; ++n;
            if (hit != 0) down = !down;
            if (down) ++Y; else --X;
            if (Y == BOTTOM_EDGE || X == LEFT_EDGE) return;
            if (CellCode(X, Y) != 0) return;
        } else {
            // A solid start cell: slip round it the other way without lighting it.
            if (hit != 0) return;
            down = !down;
            if (!down) ++Y; else --X;
            if (X == LEFT_EDGE || Y == BOTTOM_EDGE) return;
        }
    }
}

void DrawSPGBlock(u16 X, u16 Y) {
    const int x0 = X * 8, y0 = Y * 8;
    // Cells off the play screen are not touched (only bad entries get there).
    if (x0 >= 256 || y0 >= 192) return;
    for (int r = 0; r < 8; ++r) {
        u8 row[8];
        for (int c = 0; c < 8; ++c) row[c] = static_cast<u8>(BeamColour(gr_gfx_getpixel(x0 + c, y0 + r)));
        gr_gfx_putrow(x0, y0 + r, row, 8);
    }
}

void DoSPG() {
    FindSPG();
    const u16 *xs = SPGx + SLOT_CELLS * old;
    const u16 *ys = SPGy + SLOT_CELLS * old;
    for (int k = 0; k < SLOT_CELLS && xs[k] != NONE16; ++k) DrawSPGBlock(xs[k], ys[k]);
}

void CheckSPG() {
    const int x = cPOBBYx, y = cPOBBYy;
    const u16 *xs = SPGx + SLOT_CELLS * old;
    const u16 *ys = SPGy + SLOT_CELLS * old;
    for (int k = 0; k < SLOT_CELLS && xs[k] != NONE16; ++k) {
        const int cx = xs[k] * 8, cy = ys[k] * 8;
        // The miner's box here is eight wide and sixteen high.
        if (cx <= x + 7 && cx + 7 >= x && cy <= y + 15 && cy + 7 >= y) {
            cAIRp = static_cast<u8>(cAIRp >> 1);
            return;
        }
    }
}

void RemoveSPG() {
    const u16 *xs = SPGx + SLOT_CELLS * old;
    const u16 *ys = SPGy + SLOT_CELLS * old;
    for (int k = 0; k < SLOT_CELLS && xs[k] != NONE16; ++k) {
        // Only cells on the play screen are erased (bad entries are skipped).
        if (xs[k] < 32 && ys[k] < 24)
            FillPaperBox(static_cast<u16>(xs[k] * 8), static_cast<u16>(ys[k] * 8), 8, 8);
    }
}
