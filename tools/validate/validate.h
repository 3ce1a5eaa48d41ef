// SPDX-License-Identifier: GPL-3.0-or-later
// The level-set checker behind grottan-validate: everything the game takes
// on trust from set0.lev (graphic numbers, guardian paths, positions, the
// walls that keep the miner inside the map, the shape of the five special
// caverns) is tested here before the set goes out with the game.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct LevelFinding {
    bool error;         // false: a warning, a legal but dubious value
    int cavern;         // 0..19, or -1 for the file as a whole
    std::string text;   // "cavern 7 (The Name): HROBOgfx[1] = 130 is past the 120 frames"
};

// Twenty records of 746 bytes.
static const size_t LEVEL_SET_BYTES = 20 * 746;

// Checks a whole level-set file image; a size past LEVEL_SET_BYTES is
// reported as "more than" that, so a reader may stop one byte past it.
std::vector<LevelFinding> validate_level_set(const unsigned char *data, size_t size);
// Checks one 746-byte cavern record as cavern number `cavern`.
std::vector<LevelFinding> validate_cavern(const unsigned char *record, int cavern);
