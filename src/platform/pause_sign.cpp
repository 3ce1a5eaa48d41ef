// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pause_sign.h"
#include "platform/gr.h"
#include "platform/overlay.h"

namespace {
// Letters of 5 x 7 units, a unit apart, with a margin of two all round.
const int GLYPH_W = 5, GLYPH_H = 7, GAP = 1, MARGIN = 2, LETTERS = 6;
const char *const letters[LETTERS][GLYPH_H] = {
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},   // P
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},   // A
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},   // U
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},   // S
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},   // E
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},   // D
};
int units_wide() { return 2 * MARGIN + LETTERS * GLYPH_W + (LETTERS - 1) * GAP; }
int units_high() { return 2 * MARGIN + GLYPH_H; }

bool inked(int ux, int uy) {
    const int x = ux - MARGIN, y = uy - MARGIN;
    if (x < 0 || y < 0 || y >= GLYPH_H || x % (GLYPH_W + GAP) >= GLYPH_W) return false;
    const int n = x / (GLYPH_W + GAP);
    return n < LETTERS && letters[n][y][x % (GLYPH_W + GAP)] == '#';
}
}  // namespace

int pause_sign_width(int scale) { return units_wide() * scale; }
int pause_sign_height(int scale) { return units_high() * scale; }
int pause_sign_x() { return (scrnwidth - units_wide()) / 2; }
// In the middle of the border above the play screen, or at its top where
// the border is too narrow.
int pause_sign_y() { return yoffset > units_high() ? (yoffset - units_high()) / 2 : 0; }

void pause_sign_paint(u8 *pixels, int pitch, int width, int height, int x, int y, int scale, u8 ink, u8 paper) {
    overlay_paint(pixels, pitch, width, height, x, y, scale, units_wide(), units_high(), inked, ink, paper);
}
