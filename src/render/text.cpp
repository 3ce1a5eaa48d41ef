// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the big font (plain and shaded), six-digit numbers and the small
// font with its colour escapes.
#include "data/gfx.h"
#include "platform/gr.h"
#include "render/render.h"

u8 INK = 7, PAPER = 0;

static const u8 LINE_BREAK = 170;
static const u8 INK_ESCAPE = 96;
static const int TEXT_LIMIT = 32;  // characters per call, over all lines

// Glyph of c in the big font, or -1 where the font has none (codes below 32,
// 128 and 160 up). Such a character is drawn as an empty glyph: a blank
// PAPER cell in FontPrint, untouched pixels in FontPrint2.
static int big_glyph(u8 c) {
    int g = c - 32 <= 96 ? c - 32 : c - 64;
    return g >= 0 && g < 96 ? g : -1;
}

// Glyph of c in the small font, or -1 (drawn as a blank PAPER cell).
static int small_glyph(u8 c) {
    int g = c - 32 <= 64 ? c - 32 : c - 64;
    return g >= 0 && g < 72 ? g : -1;
}

static void plain_cell(int x, int y, int glyph) {
    for (int r = 0; r < 8; ++r) {
        u8 row[8];
        for (int k = 0; k < 8; ++k) row[k] = glyph >= 0 && fontb[glyph * 64 + r * 8 + k] != 0 ? INK : PAPER;
        gr_gfx_putrow(x, y + r, row, 8);
    }
}

static void shaded_cell(int x, int y, int glyph) {
    if (glyph < 0) return;
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
            int i = glyph * 64 + r * 8 + k;
            if (fontb[i] != 0) {
                gr_gfx_putpixel(x + k, y + r, 0);
            } else if (GFXfant[i] == 1) {
                // Three steps up inside the pixel's own group of sixteen.
                int p = gr_gfx_getpixel(x + k, y + r);
                int low = (p & 0x0F) + 3;
                gr_gfx_putpixel(x + k, y + r, (p & 0xF0) | (low > 15 ? 15 : low));
            }
        }
}

void FontPrint(int col, int row, const char *text) {
    const u8 *s = reinterpret_cast<const u8 *>(text);
    int x = 8 * col, y = 8 * row, count = 0;
    while (*s) {
        u8 c = *s++;
        while (c == LINE_BREAK) {
            x = 0;
            y += 8;
            c = *s++;
        }
        // Line breaks at the very end: the terminator ends the text, nothing
        // past it is read.
        if (c == 0) return;
        plain_cell(x, y, big_glyph(c));
        x += 8;
        // Stop after the 32nd character without looking at the next byte:
        // the ending's lines are 32 characters with no terminator between.
        if (++count == TEXT_LIMIT) return;
    }
}

void FontPrint2(int col, int row, const char *text) {
    const u8 *s = reinterpret_cast<const u8 *>(text);
    int x = 8 * col, y = 8 * row, count = 0;
    while (*s) {
        u8 c = *s++;
        if (c == LINE_BREAK) {
            // One break only: whatever follows is a character, even a 170.
            x = 0;
            y += 8;
            c = *s++;
            if (c == 0) return;
        }
        shaded_cell(x, y, big_glyph(c));
        x += 8;
        if (++count == TEXT_LIMIT) return;
    }
}

void ShowSix(int col, int row, u32 value) {
    // Six digits hold at most 999999; a larger value shows its low six
    // digits, the way a mechanical counter rolls over.
    char digits[7];
    u32 v = value % 1000000u;
    for (int i = 5; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    digits[6] = 0;
    FontPrint(col, row, digits);
}

void FontPrintSmall(int col, int row, const char *text) {
    const u8 *s = reinterpret_cast<const u8 *>(text);
    int x = 4 * col, y = 6 * row;
    while (*s) {
        u8 c = *s++;
        if (c == LINE_BREAK) {
            x = 0;
            y += 8;  // a full big-font line, although small rows are six apart
            c = *s++;
        }
        if (c == INK_ESCAPE) {
            u8 e = *s++;
            if (e == 0) return;  // an escape cut off by the terminator
            INK = static_cast<u8>(e - 96);
            c = *s++;
        }
        if (c == 0) return;  // never read past the terminator
        int g = small_glyph(c);
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 4; ++k) {
                bool ink = g >= 0 && fonts[g * 64 + r * 8 + k] != 0;
                gr_gfx_putpixel(x + k, y + r, ink ? INK : PAPER);
            }
        x += 4;
    }
}
