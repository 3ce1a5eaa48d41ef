// SPDX-License-Identifier: GPL-3.0-or-later
// The state of a run as data: one entry per global of state_list.h, a JSON
// dump, hashes of the state and of the bitmap, and values by name.
#pragma once
#include <string>
#include <cstdint>
#include "data/types.h"

struct StateEntry {
    const char *name;
    const void *ptr;
    int size;          // bytes per element: 1, 2 or 4
    int count;         // elements (1 for a single value)
    int width;         // cells per row for a grid, else 0
    bool is_signed;
    bool is_array;
};

extern const StateEntry state_entries[];
extern const int state_entry_count;

// The entry of that name, or nullptr.
const StateEntry *state_find(const char *name);
// Element `index` of an entry as a number.
long long state_value(const StateEntry &e, int index);
// One entry as JSON text: a number, an array, or for a grid an array of
// strings with one character (0-9, a-z) per cell.
std::string state_json_value(const StateEntry &e);
// Every entry, as one JSON object in list order, with a line per entry.
std::string state_json();
// A 64-bit hash (FNV-1a over words) of the bytes of every entry in list order.
uint64_t state_hash();
// The same hash of the bitmap as drawn now and the current palette.
uint64_t frame_hash();
