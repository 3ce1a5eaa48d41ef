// SPDX-License-Identifier: GPL-3.0-or-later
// The two volumes, their file and the small display the window shows of them.
#include "platform/volume.h"
#include "platform/dirs.h"
#include "platform/overlay.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

int vol_music = VOL_MAX, vol_effects = VOL_MAX;

namespace {
u32 generation = 0;

bool step(int &v, int delta) {
    int n = v + delta;
    n = n < 0 ? 0 : n > VOL_MAX ? VOL_MAX : n;
    if (n == v) return false;
    v = n;
    ++generation;
    return true;
}
}  // namespace

void vol_reset() {
    vol_music = vol_effects = VOL_MAX;
    generation = 0;
}

bool vol_step_music(int delta) { return step(vol_music, delta); }
bool vol_step_effects(int delta) { return step(vol_effects, delta); }
u32 vol_generation() { return generation; }

int vol_effects_level() { return 255 * vol_effects / VOL_MAX; }
int vol_music_level(bool muted) { return muted ? 0 : 255 * vol_music / VOL_MAX; }

bool vol_load(const std::string &path) {
    std::FILE *fp = std::fopen(path.c_str(), "r");
    if (!fp) return false;
    char line[128];
    while (std::fgets(line, sizeof line, fp)) {
        char word[16];
        int v = 0;
        char extra = 0;
        if (std::sscanf(line, " %15s %d %c", word, &v, &extra) != 2 || v < 0 || v > VOL_MAX) continue;
        if (!std::strcmp(word, "music")) vol_music = v;
        else if (!std::strcmp(word, "effects")) vol_effects = v;
    }
    std::fclose(fp);
    return true;
}

bool vol_save(const std::string &path) {
    const std::string dir = dir_of(path);
    if (!dir.empty()) dir_make(dir);   // a directory that cannot be made fails the open below
    const std::string tmp = path + ".tmp";
    std::FILE *fp = std::fopen(tmp.c_str(), "w");
    if (!fp) return false;
    bool ok = std::fprintf(fp, "music %d\neffects %d\n", vol_music, vol_effects) > 0;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// ---- the display ------------------------------------------------------------------
// A glyph of 5 x 5 units at the left of each row (a note for the music, a
// loudspeaker for the effects), then ten cells of 5 x 5 units with a gap of
// one unit; a margin of two units all round. One unit is `scale` pixels.
namespace {
const int CELL = 5, GAP = 1, MARGIN = 2, GLYPH = 5, GLYPH_GAP = 2;
const int CELLS_X = MARGIN + GLYPH + GLYPH_GAP;
const char *const glyphs[2][5] = {
    {"..##.", "..#.#", "..#..", "###..", "###.."},
    {"...#.", "..##.", "####.", "..##.", "...#."},
};
int units_wide() { return CELLS_X + VOL_MAX * (CELL + GAP) - GAP + MARGIN; }
int units_high() { return MARGIN * 2 + 2 * CELL + 2 * GAP; }

// The colour of unit (ux, uy) of the display.
bool inked(int ux, int uy) {
    for (int r = 0; r < 2; ++r) {
        const int cy = uy - (MARGIN + r * (CELL + 2 * GAP));
        if (cy < 0 || cy >= CELL) continue;
        if (ux >= MARGIN && ux < MARGIN + GLYPH) return glyphs[r][cy][ux - MARGIN] == '#';
        const int x = ux - CELLS_X;
        if (x < 0 || x >= VOL_MAX * (CELL + GAP) - GAP || x % (CELL + GAP) >= CELL) return false;
        const int cell = x / (CELL + GAP), cx = x % (CELL + GAP);
        const int level = r == 0 ? vol_music : vol_effects;
        return cell < level || cx == 0 || cx == CELL - 1 || cy == 0 || cy == CELL - 1;
    }
    return false;
}
}  // namespace

int vol_overlay_width(int scale) { return units_wide() * scale; }
int vol_overlay_height(int scale) { return units_high() * scale; }

void vol_overlay_paint(u8 *pixels, int pitch, int width, int height, int x0, int y0, int scale,
                       u8 ink, u8 paper) {
    overlay_paint(pixels, pitch, width, height, x0, y0, scale, units_wide(), units_high(), inked, ink, paper);
}

void vol_overlay_colours(const u8 *pal, u8 *brightest, u8 *darkest) {
    int hi = -1, lo = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int sum = pal[3 * i] + pal[3 * i + 1] + pal[3 * i + 2];
        if (sum > hi) hi = sum, *brightest = static_cast<u8>(i);
        if (sum < lo) lo = sum, *darkest = static_cast<u8>(i);
    }
}
