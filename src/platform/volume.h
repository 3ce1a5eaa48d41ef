// SPDX-License-Identifier: GPL-3.0-or-later
// The music and effects volumes, 0 to 10 each, stepped by F5/F6 (music) and
// F7/F8 (effects) and kept in a small text file of their own,
// "gr-volume.cfg", beside the settings file:
//   music 7
//   effects 10
// The 8-byte settings file is not touched.
#pragma once
#include <string>
#include "data/types.h"

static const int VOL_MAX = 10;

extern int vol_music, vol_effects;   // 0..VOL_MAX

// Both back at full.
void vol_reset();
// Steps one volume by `delta`, kept within 0..VOL_MAX. Returns true when
// it changed.
bool vol_step_music(int delta);
bool vol_step_effects(int delta);
// Counts every step that changed something, so the window knows when to
// show the volumes again and to save them.
u32 vol_generation();

// What the sound library is given: an effect's volume instead of the full
// 255, and the tune's (0 while the tune is muted).
int vol_effects_level();
int vol_music_level(bool muted);

// The file's name, in the directory for the player's files.
static const char VOL_FILE[] = "gr-volume.cfg";
// Reads the file; missing lines, unknown words and numbers out of range
// leave that volume as it is. False if there is no file.
bool vol_load(const std::string &path);
// Writes the file (through a temporary file renamed over it), making its
// directory if needed. False if it could not be written.
bool vol_save(const std::string &path);

// ---- the volume display ---------------------------------------------------------
// How long the volumes stay on the window after a step.
static const long long VOL_SHOW_NS = 1500000000LL;
// Size in pixels of the volume display at magnification `scale`.
int vol_overlay_width(int scale);
int vol_overlay_height(int scale);
// Paints the display into an 8-bit picture at (x, y), clipped to it: two
// rows of ten cells, music above effects, the first `level` cells of each
// filled with `ink`, the rest outlined with `ink`, on `paper`.
void vol_overlay_paint(u8 *pixels, int pitch, int width, int height, int x, int y, int scale,
                       u8 ink, u8 paper);
// The brightest and the darkest entry of a 768-byte palette (the lowest
// index among equals).
void vol_overlay_colours(const u8 *pal, u8 *brightest, u8 *darkest);
