// SPDX-License-Identifier: GPL-3.0-or-later
// The state list turned into a table, and everything derived from it.
#include "shell/state_dump.h"
#include <cstdio>
#include <cstring>
#include <type_traits>
#include "data/cavern.h"
#include "flow/game.h"
#include "platform/backend.h"
#include "platform/gr.h"

namespace {
// Stores the address of v, not its value, so each later read through the entry sees the variable
// as it is then; v must therefore live as long as the table.
template <typename T>
StateEntry scalar(const char *name, const T &v) {
    return {name, &v, static_cast<int>(sizeof(T)), 1, 0, std::is_signed<T>::value, false};
}
// N is deduced from the array reference, so the count follows the declaration. Width 0 makes a
// flat list, a positive width the row length of a grid.
template <typename T, size_t N>
StateEntry array(const char *name, const T (&v)[N], int width) {
    return {name, v, static_cast<int>(sizeof(T)), static_cast<int>(N), width,
            std::is_signed<T>::value, true};
}

const uint64_t kFnvBasis = 14695981039346656037ull;
const uint64_t kFnvPrime = 1099511628211ull;
// FNV-1a over 8-byte words (bytes for the rest), with a shift after each
// multiply so that high bits reach the low ones: a bitmap is hashed every
// frame, eight times faster than byte by byte.
uint64_t fnv(uint64_t h, const void *p, size_t n) {
    const u8 *b = static_cast<const u8 *>(p);
    for (; n >= 8; b += 8, n -= 8) {
        uint64_t w;
        // Copied rather than cast, since p need not be aligned for 8 bytes. The word has the
        // machine's byte order, so hashes compare only between machines of the same order.
        std::memcpy(&w, b, 8);
        h = (h ^ w) * kFnvPrime;
        h ^= h >> 29;
    }
    for (; n > 0; ++b, --n) h = (h ^ *b) * kFnvPrime;
    return h;
}
}  // namespace

// The order of the list is the order of the JSON members and of the hashing, so moving an entry
// changes state_hash even when no value differs.
const StateEntry state_entries[] = {
#define STATE_VAR(n) scalar(#n, n),
#define STATE_ARRAY(n) array(#n, n, 0),
#define STATE_GRID(n, w) array(#n, n, w),
#include "shell/state_list.h"
};
const int state_entry_count = sizeof state_entries / sizeof state_entries[0];

const StateEntry *state_find(const char *name) {
    for (const StateEntry &e : state_entries)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// An index outside the entry gives 0, which a caller can't tell from a stored 0.
long long state_value(const StateEntry &e, int index) {
    if (index < 0 || index >= e.count) return 0;
    const u8 *p = static_cast<const u8 *>(e.ptr) + static_cast<size_t>(index) * e.size;
    switch (e.size) {
    case 1: return e.is_signed ? static_cast<long long>(*reinterpret_cast<const int8_t *>(p)) : *p;
    case 2: {
        u16 v;
        std::memcpy(&v, p, 2);
        return e.is_signed ? static_cast<long long>(static_cast<int16_t>(v)) : v;
    }
    // Every size other than 1 and 2 is read as 4 bytes. The bytes ff ff ff ff give -1 for a signed
    // entry and 4294967295 for an unsigned one.
    default: {
        u32 v;
        std::memcpy(&v, p, 4);
        return e.is_signed ? static_cast<long long>(static_cast<s32>(v)) : v;
    }
    }
}

std::string state_json_value(const StateEntry &e) {
    std::string out;
    if (!e.is_array) return std::to_string(state_value(e, 0));
    if (e.width > 0) {
        // A grid: one string per row, a cell as one digit or letter.
        static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        out += "[";
        // The last row may be short: 10 cells at width 4 give rows of 4, 4 and 2.
        for (int r = 0; r * e.width < e.count; ++r) {
            out += r ? ", \"" : "\"";
            for (int c = 0; c < e.width && r * e.width + c < e.count; ++c) {
                long long v = state_value(e, r * e.width + c);
                // 10 becomes 'a' and 35 'z'; negative values and those from 36 up all show as '?',
                // though state_hash still tells them apart.
                out += (v >= 0 && v < 36) ? digits[v] : '?';
            }
            out += "\"";
        }
        return out + "]";
    }
    out += "[";
    for (int i = 0; i < e.count; ++i) {
        if (i) out += ", ";
        out += std::to_string(state_value(e, i));
    }
    return out + "]";
}

std::string state_json() {
    std::string out = "{\n";
    for (int i = 0; i < state_entry_count; ++i) {
        const StateEntry &e = state_entries[i];
        out += "  \"";
        out += e.name;
        out += "\": ";
        out += state_json_value(e);
        // JSON allows no comma after the last member.
        out += i + 1 < state_entry_count ? ",\n" : "\n";
    }
    return out + "}\n";
}

uint64_t state_hash() {
    uint64_t h = kFnvBasis;
    for (const StateEntry &e : state_entries) h = fnv(h, e.ptr, static_cast<size_t>(e.size) * e.count);
    return h;
}

uint64_t frame_hash() {
    uint64_t h = kFnvBasis;
    // Without a frame buffer the hash covers the palette alone; with one, a palette change still
    // counts when no pixel differs.
    if (gr_fb) h = fnv(h, gr_fb, static_cast<size_t>(scrnwidth) * scrnheight);
    return fnv(h, gr_curpal, sizeof gr_curpal);
}
