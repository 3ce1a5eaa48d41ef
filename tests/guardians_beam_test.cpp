// SPDX-License-Identifier: GPL-3.0-or-later
// The solar beam: its path around guardians and solid cells, its colours,
// its erasing and its hold on the miner's air.
#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include <vector>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "support/fixture.h"

namespace {

typedef std::pair<int, int> Cell;   // column, row

struct Guardian {
    bool vertical;
    u16 x, y;
};

// Cavern 18 with an empty map apart from the given solid cells, and the
// given guardians standing still.
void MakeCavern(const std::vector<Cell> &solid, const std::vector<Guardian> &guardians) {
    fx_reset();
    fx_plain_cavern(18);
    std::memset(map[18], CELL_EMPTY, 512);
    for (const Cell &c : solid) map[18][c.second * 32 + c.first] = CELL_WALL;
    LEVEL = 18;
    CopyLevelInfo();
    int h = 0, v = 0;
    for (const Guardian &g : guardians) {
        if (g.vertical) { cVROBOx[v] = g.x; cVROBOy[v] = g.y; ++v; }
        else { cHROBOx[h] = g.x; cHROBOy[h] = g.y; ++h; }
    }
}

std::vector<Cell> Beam() {
    std::vector<Cell> cells;
    int k = 0;
    for (; k < 64 && SPGx[k] != NONE16; ++k) cells.push_back(Cell(SPGx[k], SPGy[k]));
    for (; k < 64; ++k) {   // no gaps: everything after the beam is unused
        EXPECT_EQ(SPGx[k], NONE16) << k;
        EXPECT_EQ(SPGy[k], NONE16) << k;
    }
    return cells;
}

// Cells from (x0, y0) stepping by (dx, dy) for n cells.
std::vector<Cell> Line(int x0, int y0, int dx, int dy, int n) {
    std::vector<Cell> out;
    for (int i = 0; i < n; ++i) out.push_back(Cell(x0 + dx * i, y0 + dy * i));
    return out;
}

std::vector<Cell> Join(std::initializer_list<std::vector<Cell>> parts) {
    std::vector<Cell> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const int DOWN = 1, LEFT = -1;

}  // namespace

struct BeamPath {
    const char *name;
    std::vector<Cell> solid;
    std::vector<Guardian> guardians;
    std::vector<Cell> want;
};

TEST(SolarBeam, PathTurnsAtGuardiansAndStopsAtSolidCellsAndTheEdges) {
    // A horizontal guardian at (184, 40) covers cells (23..24, 5..6).
    const Guardian turn_at_row5 = {false, 184, 40};
    const BeamPath cases[] = {
        {"straight down, never into row 15", {}, {}, Line(23, 0, 0, DOWN, 15)},
        {"stops above a solid cell", {{23, 9}}, {}, Line(23, 0, 0, DOWN, 9)},
        {"turns left and stops at column 1", {}, {turn_at_row5},
         Join({Line(23, 0, 0, DOWN, 6), Line(22, 5, LEFT, 0, 22)})},
        {"two guardians in one cell turn it once", {}, {turn_at_row5, {true, 184, 40}},
         Join({Line(23, 0, 0, DOWN, 6), Line(22, 5, LEFT, 0, 22)})},
        {"stops beside a solid cell on the way left", {{10, 5}}, {turn_at_row5},
         Join({Line(23, 0, 0, DOWN, 6), Line(22, 5, LEFT, 0, 12)})},
        // A vertical guardian at (96, 40) covers cells (12..13, 5..6): it turns
        // the beam down in (13, 5), left in (13, 6) and down again in (12, 6).
        {"a second guardian turns it down, and so on", {}, {turn_at_row5, {true, 96, 40}},
         Join({Line(23, 0, 0, DOWN, 6), Line(22, 5, LEFT, 0, 10), {{13, 6}}, Line(12, 6, 0, DOWN, 9)})},
        {"a solid start cell: on from the cell below, running left", {{23, 0}}, {},
         Line(23, 1, LEFT, 0, 23)},
        {"a solid start cell with a guardian on it: no beam", {{23, 0}}, {{false, 184, 0}}, {}},
        {"stops above a solid cell after a turn down", {{16, 6}}, {turn_at_row5, {true, 120, 40}},
         Join({Line(23, 0, 0, DOWN, 6), Line(22, 5, LEFT, 0, 7)})},
    };
    for (const BeamPath &t : cases) {
        SCOPED_TRACE(t.name);
        MakeCavern(t.solid, t.guardians);
        for (int k = 0; k < 128; ++k) { SPGx[k] = 3; SPGy[k] = 3; }   // last frame's beam, say
        FindSPG();
        EXPECT_EQ(Beam(), t.want);
    }
}

struct Overlap {
    const char *name;
    std::vector<Guardian> guardians;
    u16 X, Y;
    int want;
};

TEST(SolarBeam, GuardianTestUsesEachStoredBox) {
    const Overlap cases[] = {
        {"none", {}, 23, 5, 0},
        // The stored x, not the column it is drawn at, reaches cell 24.
        {"stored x reaches the next column", {{false, 177, 0}}, 24, 0, 1},
        {"stored x does not reach back", {{false, 177, 0}}, 21, 0, 0},
        {"box top edge", {{true, 96, 8}}, 12, 0, 0},
        {"box bottom edge", {{true, 96, 8}}, 12, 2, 1},
        {"past the box bottom", {{true, 96, 8}}, 12, 3, 0},
        {"one of each kind", {{false, 96, 8}, {true, 100, 8}}, 12, 1, 2},
        {"all eight", {{false, 0, 0}, {false, 1, 1}, {false, 2, 2}, {false, 3, 3},
                       {true, 4, 4}, {true, 5, 5}, {true, 6, 6}, {true, 7, 7}}, 0, 0, 8},
    };
    for (const Overlap &t : cases) {
        SCOPED_TRACE(t.name);
        MakeCavern({}, t.guardians);
        EXPECT_EQ(SPGCheckRobo(t.X, t.Y), t.want);
    }
    // An empty slot counts for nothing whatever its y says.
    MakeCavern({}, {});
    cHROBOy[0] = 0;
    cVROBOy[0] = 0;
    EXPECT_EQ(SPGCheckRobo(31, 0), 0);
}

TEST(SolarBeam, DrawnByRecolouringAndErasedToPaper) {
    MakeCavern({{23, 4}}, {});   // beam cells (23, 0..3), pixels x 184..191, y 0..31
    const int shades[][2] = {{0, 96}, {3, 96}, {0x14, 96}, {0x25, 97}, {0x2F, 107}, {0x38, 100}};
    for (int k = 0; k < 6; ++k) gr_gfx_putpixel(184 + k, 9, shades[k][0]);
    gr_gfx_putpixel(183, 9, 0x25);
    gr_gfx_putpixel(184, 32, 0x25);
    std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);
    DoSPG();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(gr_gfx_getpixel(184 + k, 9), shades[k][1]) << k;
    EXPECT_EQ(gr_gfx_getpixel(191, 31), 96);
    EXPECT_EQ(gr_gfx_getpixel(183, 9), 0x25);   // beside the beam
    EXPECT_EQ(gr_gfx_getpixel(184, 32), 0x25);  // below its end
    for (u8 b : cPOBBYcol) ASSERT_EQ(b, 0);      // it never kills

    // The level-complete display redraws single cells the same way.
    gr_gfx_putpixel(0, 0, 0x2A);
    DrawSPGBlock(0, 0);
    EXPECT_EQ(gr_gfx_getpixel(0, 0), 102);
    EXPECT_EQ(gr_gfx_getpixel(8, 0), 0);

    cBGpaper = 5;
    SPGx[5] = 10; SPGy[5] = 10;   // past the end marker: not part of the beam
    SPGx[4] = NONE16;
    RemoveSPG();
    for (int y = 0; y < 32; ++y)
        for (int x = 184; x < 192; ++x) ASSERT_EQ(gr_gfx_getpixel(x, y), 5) << x << "," << y;
    EXPECT_EQ(gr_gfx_getpixel(80, 80), 0);
    EXPECT_EQ(gr_gfx_getpixel(184, 32), 0x25);
}

struct AirCase {
    const char *name;
    u16 x, y;
    u8 before, after;
};

TEST(SolarBeam, TouchingItHalvesTheAirCounterOncePerFrame) {
    // Beam cells (23, 0..8): x 184..191, y 0..71. The miner's box is 8 x 16.
    const AirCase cases[] = {
        {"inside", 184, 40, 8, 4},
        {"over several cells, still once", 186, 20, 8, 4},
        {"left edge just touching", 177, 40, 8, 4},
        {"left, just clear", 176, 40, 8, 8},
        {"right edge just touching", 191, 40, 7, 3},
        {"right, just clear", 192, 40, 8, 8},
        {"above the bottom cell's edge", 184, 71, 8, 4},
        {"below the beam's end", 184, 72, 8, 8},
        {"one halves to nothing", 184, 40, 1, 0},
    };
    for (const AirCase &t : cases) {
        SCOPED_TRACE(t.name);
        MakeCavern({{23, 9}}, {});
        FindSPG();
        cPOBBYx = t.x;
        cPOBBYy = t.y;
        cAIRp = t.before;
        CheckSPG();
        EXPECT_EQ(cAIRp, t.after);
    }
}
