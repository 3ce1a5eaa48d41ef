// SPDX-License-Identifier: GPL-3.0-or-later
#include "validate.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Records lie back to back, so a whole set is 746 * 20 = 14920 bytes and cavern k starts at k *
// 746.
const int RECORD = 746, CAVERNS = 20;
// Counts of the graphics the indices select.
const int BLOCKS = 104, CONV_SETS = 10, EXITS = 21, KEY_GFX = 17, HFRAMES = 120, VFRAMES = 28;
// An x of 0xFFFF marks an unused key or guardian slot. The checks skip such a slot before they
// look at its other fields.
const unsigned NONE = 0xFFFF;

// Record offsets.
enum {
    // Two-byte fields hold the low byte first, and arrays run on without gaps: five key x values
    // from 580 end where O_KEYY starts at 590. The three-byte block entries (O_PLAT1 to O_KILL2)
    // hold the ink at +0 and the graphic index at +2.
    O_MAP = 0, O_TITLE = 512, O_BGPAPER = 547, O_PLAT1 = 548, O_PLAT2 = 551, O_WALL = 554, O_CRUMB = 557,
    O_KILL1 = 560, O_KILL2 = 563, O_CONV = 566, O_POBBYSX = 569, O_POBBYSY = 571, O_CONVX = 574, O_CONVY = 576,
    O_CONVD = 578, O_CONVL = 579, O_KEYX = 580, O_KEYY = 590, O_KEYGFX = 600, O_KEYS = 601, O_SWITCHX = 606,
    O_SWITCHY = 610, O_SWITCHS = 614, O_EXITX = 616, O_EXITY = 618, O_EXITGFX = 620, O_AIR = 621, O_HINK = 622,
    O_HX = 630, O_HY = 638, O_HMIN = 646, O_HMAX = 654, O_HS = 666, O_HGFX = 670, O_HFLIP = 678, O_HANIM = 682,
    O_VINK = 686, O_VX = 694, O_VY = 702, O_VMIN = 710, O_VMAX = 718, O_VS = 730, O_VGFX = 734,
};

// Codes 1 and 2 are valid in the map as well; the checks treat them simply as not background. CONV
// must stay the highest code, because check_map uses it as the upper limit.
enum { EMPTY = 0, WALL = 3, CRUMB = 4, KILL1 = 5, KILL2 = 6, CONV = 7 };

// Checks one record and gathers what it finds in out, going on after a bad value so that one pass
// reports as much as it can. The record is borrowed through r and must outlive the checker. name
// and map start empty: take_name and check_map fill them, and the later checks depend on both.
// validate_cavern initialises the fields by position, so their order matters.
struct Checker {
    const unsigned char *r;
    int cavern;
    std::string name;
    std::vector<LevelFinding> out;
    unsigned char map[512];

    // Neither reader checks its offset, so r must point to a full record of 746 bytes.
    unsigned u8(int off) const { return r[off]; }
    // Put together byte by byte, so the result depends neither on the host's byte order nor on
    // alignment: bytes 0x78, 0x00 give 120.
    unsigned u16(int off) const { return r[off] | (r[off + 1] << 8); }

    // Takes a printf format, so the arguments must match it in type. An error is true for faults
    // and false for warnings. Text past 299 characters is cut off, and the prefix uses name, which
    // therefore has to be set first.
    void say(bool error, const char *fmt, ...) {
        char buf[300];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        out.push_back({error, cavern, "cavern " + std::to_string(cavern) + " (" + name + "): " + buf});
    }

    void take_name() {
        // The name plate shows 32 characters; the report shows them trimmed.
        std::string s(reinterpret_cast<const char *>(r + O_TITLE), 32);
        // A title of spaces alone gives npos for both, and the test on a then yields an empty name
        // instead of calling substr with npos.
        size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
        name = a == std::string::npos ? "" : s.substr(a, b - a + 1);
        // Bytes the report could not print become '?' here only; check_map reads the raw title
        // from the record and still reports them. The casts keep bytes above 127 from comparing as
        // negative numbers.
        for (char &c : name)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    }

    // Fills map for the checks that follow, so it has to run before them. A bad code is reported
    // but copied all the same, and later counts as a cell that is not background.
    void check_map() {
        for (int i = 0; i < 512; ++i) {
            map[i] = r[O_MAP + i];
            if (map[i] > CONV)
                say(true, "map[%d] = %u (row %d, column %d) is not a cell code 0..7", i, map[i], i / 32, i % 32);
        }
        for (int k = 0; k < 32; ++k)
            if (r[O_TITLE + k] < 32 || r[O_TITLE + k] > 126)
                say(false, "title character %d is byte %u, which the font does not draw", k, r[O_TITLE + k]);
    }

    void check_graphics() {
        // Each offset is that of the ink byte; the graphic index is read two bytes further on.
        static const struct { const char *name; int off; } blocks[] = {
            {"PLAT1gfx", O_PLAT1}, {"PLAT2gfx", O_PLAT2}, {"WALLgfx", O_WALL},
            {"CRUMBgfx", O_CRUMB}, {"KILL1gfx", O_KILL1}, {"KILL2gfx", O_KILL2},
        };
        for (const auto &b : blocks) {
            if (u8(b.off + 2) >= BLOCKS) say(true, "%s = %u is past the %d blocks", b.name, u8(b.off + 2), BLOCKS);
            // A wrong ink is only a warning, while an index past the graphics is an error. The
            // precision drops "gfx" from the name and the format adds "ink", so PLAT1gfx is
            // reported as PLAT1ink.
            if (u8(b.off) > 15)
                say(false, "%.*sink = %u is not a colour group 0..15", static_cast<int>(std::strlen(b.name) - 3),
                    b.name, u8(b.off));
        }
        if (u8(O_CONV + 2) >= CONV_SETS) say(true, "CONVgfx = %u is past the %d conveyor sets", u8(O_CONV + 2), CONV_SETS);
        if (u8(O_EXITGFX) >= EXITS) say(true, "EXITgfx = %u is past the %d exits", u8(O_EXITGFX), EXITS);
        if (u8(O_KEYGFX) >= KEY_GFX) say(true, "KEYgfx = %u is past the %d keys", u8(O_KEYGFX), KEY_GFX);
    }

    // Takes the column first, the reverse of the row * 32 + column order of the map index.
    bool cell_is(int col, int row, int code) const { return map[row * 32 + col] == code; }

    // Warns when an opaque 8 x 8 or 16 x 16 picture would hide cells that are
    // not background.
    void over_background(const char *what, unsigned x, unsigned y, int size) {
        // Looks at one point for each 8 pixels: a 16 x 16 exit at (80, 40) tests columns 10 and 11
        // in rows 5 and 6. Points outside the map are passed over, and the first covered cell ends
        // the check, so a picture gives one warning at most.
        for (unsigned py = y; py < y + size; py += 8)
            for (unsigned px = x; px < x + size; px += 8)
                if (px / 8 < 32 && py / 8 < 16 && map[(py / 8) * 32 + px / 8] != EMPTY) {
                    say(false, "%s at (%u, %u) covers a cell that is not background (row %u, column %u)", what, x, y,
                        py / 8, px / 8);
                    return;
                }
    }

    // The miner is drawn only over background pixels, at x AND 0xF8: a start
    // whose 16 x 16 picture reaches into a block shows him cut off, a pair of
    // legs under a ledge, before the first key is pressed.
    void start_over_background(unsigned sx, unsigned sy) {
        // A start at x 100 is drawn at 96 and so covers columns 12 and 13. With y 96 it covers
        // rows 12 and 13, with y 100 rows 12 to 14. The caller has already limited the start to
        // (240, 112), which keeps column 31 and row 15 as the furthest cells read.
        unsigned col = (sx & 0xF8) / 8;
        for (unsigned row = sy / 8; row <= (sy + 15) / 8; ++row)
            for (unsigned c = col; c <= col + 1; ++c)
                if (map[row * 32 + c] != EMPTY) {
                    say(true, "POBBYsx, POBBYsy = (%u, %u): the miner's picture covers row %u, column %u, which is not "
                        "background", sx, sy, row, c);
                    return;
                }
    }

    void check_positions() {
        int keys = 0;
        for (int k = 0; k < 5; ++k) {
            unsigned x = u16(O_KEYX + 2 * k), y = u16(O_KEYY + 2 * k);
            if (u8(O_KEYS + k) != 1 || x == NONE) continue;
            // Counted before its place is checked, so a key outside the cavern is reported for
            // that alone and not also as a missing key.
            ++keys;
            // The largest place at which an 8 x 8 picture still fits in 256 x 128 pixels. The 16 x
            // 16 exit and miner are held to 240 and 112 for the same reason.
            if (x > 248 || y > 120) {
                say(true, "KEYx[%d], KEYy[%d] = (%u, %u) puts the key outside the cavern", k, k, x, y);
                continue;
            }
            over_background("key", x, y, 8);
        }
        if (keys == 0) say(true, "KEYs has no key to collect, so the exit never opens");
        for (int k = 0; k < 2; ++k) {
            unsigned x = u16(O_SWITCHX + 2 * k), y = u16(O_SWITCHY + 2 * k), s = u8(O_SWITCHS + k);
            // State 0 marks an unused switch, whose position does not matter.
            if (s == 0) continue;
            if (s > 2) say(false, "SWITCHs[%d] = %u is neither off (1) nor thrown (2)", k, s);
            if (x > 248 || y > 120)
                say(true, "SWITCHx[%d], SWITCHy[%d] = (%u, %u) puts the switch outside the cavern", k, k, x, y);
        }
        unsigned ex = u16(O_EXITX), ey = u16(O_EXITY);
        if (ex > 240 || ey > 112)
            say(true, "EXITx, EXITy = (%u, %u) puts the exit outside the cavern", ex, ey);
        else
            over_background("exit", ex, ey, 16);
        unsigned sx = u16(O_POBBYSX), sy = u16(O_POBBYSY);
        if (sx > 240 || sy > 112) say(true, "POBBYsx, POBBYsy = (%u, %u) puts the miner outside the cavern", sx, sy);
        else start_over_background(sx, sy);
        // Reckons six units of air to the second, rounded up past the whole second: AIR = 31 gives
        // 31 / 6 + 1, "under 6 seconds".
        if (u8(O_AIR) < 32) say(false, "AIR = %u gives under %u seconds of air", u8(O_AIR), u8(O_AIR) / 6 + 1);
    }

    // A guardian is erased by painting its whole box with paper, so cells
    // its path crosses lose their picture (the map itself is unchanged). The
    // belt is drawn again every frame, so it does not count.
    void path_over_cells(const char *which, int k, unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
        // Both ends are included, and the loops stop at the edge of the map whatever the caller
        // passes. The first cell found ends the check, so each guardian gives one warning at most.
        for (unsigned y = y0; y <= y1 && y < 128; y += 1)
            for (unsigned x = x0; x <= x1 && x < 256; x += 1)
                if (map[(y / 8) * 32 + x / 8] != EMPTY && map[(y / 8) * 32 + x / 8] != CONV) {
                    say(false, "%s[%d]'s path crosses row %u, column %u, whose picture its erasing wipes out", which,
                        k, y / 8, x / 8);
                    return;
                }
    }

    void check_guardians() {
        for (int k = 0; k < 4; ++k) {
            unsigned x = u16(O_HX + 2 * k);
            if (x == NONE) continue;
            unsigned y = u16(O_HY + 2 * k), mn = u16(O_HMIN + 2 * k), mx = u16(O_HMAX + 2 * k);
            unsigned gfx = u16(O_HGFX + 2 * k), flip = u8(O_HFLIP + k), anim = u8(O_HANIM + k), s = u8(O_HS + k);
            // The highest frame the guardian can show, which must stay below HFRAMES: gfx 112,
            // flip 4 and anim 7 give 112 + 4 + 3 = 119, the last one allowed.
            unsigned last = gfx + flip + (anim >> 1);
            if (last >= HFRAMES)
                say(true, "HROBOgfx[%d] = %u with flip %u and anim %u reaches frame %u, past the %d frames", k, gfx,
                    flip, anim, last, HFRAMES);
            // Speed 0 moves 2 pixels, speed 1 moves 1, and any higher value stands still. The test
            // comes before the shift, so a large byte is not used as a shift count.
            unsigned step = s < 2 ? 2u >> s : 0;
            // The path can reach 6 pixels past the maximum, or further if the guardian starts to
            // the right of that: a maximum of 200 is judged as 206.
            unsigned hi = x > mx + 6 ? x : mx + 6;
            if (hi > 240) say(true, "HROBOmax[%d] = %u: the path reaches x %u, past 240", k, mx, hi);
            // The minimum must leave room for one whole step: at 2 pixels a step, a minimum of 0
            // or 1 is an error.
            if (step && mn < step) say(true, "HROBOmin[%d] = %u lets the guardian step past x 0", k, mn);
            if (y > 112) say(true, "HROBOy[%d] = %u puts the guardian below the cavern (y 0..112)", k, y);
            if (step == 0) say(false, "HROBOs[%d] = %u: the guardian never moves", k, s);
            if (hi <= 240 && y <= 112) {
                // Both ends are rounded down to a cell and the right one widened by the 16-pixel
                // box. A start at 64, minimum 64 and maximum 130 sweep x 64 to 151, columns 8 to
                // 18. The mask keeps only the low eight bits, which is enough because hi is at
                // most 240 here.
                unsigned lo = (x < mn ? x : mn) & 0xF8;
                path_over_cells("HROBO", k, lo, (hi & 0xF8) + 15, y, y + 15);
            }
            if (mn > mx) say(false, "HROBOmin[%d] = %u is right of HROBOmax[%d] = %u", k, mn, k, mx);
            // Guardian inks are stored one higher than the block inks, so 1..16 is valid here
            // where check_graphics accepts 0..15.
            if (u8(O_HINK + k) == 0 || u8(O_HINK + k) > 16)
                say(false, "HROBOink[%d] = %u is not a colour group plus one (1..16)", k, u8(O_HINK + k));
        }
        for (int k = 0; k < 4; ++k) {
            unsigned x = u16(O_VX + 2 * k);
            if (x == NONE) continue;
            unsigned y = u16(O_VY + 2 * k), mn = u16(O_VMIN + 2 * k), mx = u16(O_VMAX + 2 * k);
            unsigned gfx = u16(O_VGFX + 2 * k), s = u8(O_VS + k);
            // The four frames are gfx to gfx + 3, so 24 is the highest valid start, ending at
            // frame 27.
            if (gfx + 3 >= VFRAMES)
                say(true, "VROBOgfx[%d] = %u: its four frames run to %u, past the %d frames", k, gfx, gfx + 3, VFRAMES);
            if (x > 240) say(true, "VROBOx[%d] = %u is outside the cavern (x 0..240)", k, x);
            // Unlike the horizontal path, nothing is added to the maximum; only a start below it
            // can lengthen the path.
            unsigned hi = y > mx ? y : mx;
            if (hi > 112) say(true, "VROBOmax[%d] = %u: the path reaches y %u, past 112", k, mx, hi);
            if (s == 0) say(false, "VROBOs[%d] = 0: the guardian never moves", k);
            // The x is not rounded to a cell here: a guardian at x 100 sweeps 100 to 115 and so
            // touches columns 12 to 14. The top is the higher of the start and the minimum.
            if (x <= 240 && hi <= 112) path_over_cells("VROBO", k, x, x + 15, y < mn ? y : mn, hi + 15);
            if (mn > mx) say(false, "VROBOmin[%d] = %u is below VROBOmax[%d] = %u", k, mn, k, mx);
            if (u8(O_VINK + k) == 0 || u8(O_VINK + k) > 16)
                say(false, "VROBOink[%d] = %u is not a colour group plus one (1..16)", k, u8(O_VINK + k));
        }
    }

    void check_conveyor() {
        unsigned cx = u16(O_CONVX), cy = u16(O_CONVY), len = u8(O_CONVL), d = u8(O_CONVD);
        int cells = 0;
        for (int i = 0; i < 512; ++i) cells += map[i] == CONV;
        // A CONVy of 0 means the cavern has no belt, so the other belt fields are not judged.
        if (cy == 0) {
            if (cells) say(false, "CONVy = 0 but the map has %d conveyor cells, which are then not drawn", cells);
            return;
        }
        // The order of these tests protects the map: the cells are looked up only once the start
        // is known to be on a cell and the belt to end within its row. From x 200 (column 25) a
        // length of 7 just fits, while 8 gives 33 and is an error.
        if (cx % 8 || cy % 8 || cy > 120) say(true, "CONVx, CONVy = (%u, %u) is not a cell of the cavern", cx, cy);
        else if (cx / 8 + len > 32)
            say(true, "CONVl = %u from CONVx = %u runs past the end of its row", len, cx);
        else
            for (unsigned c = cx / 8; c < cx / 8 + len; ++c)
                if (map[(cy / 8) * 32 + c] != CONV) {
                    say(false, "the conveyor is drawn over row %u, column %u, which is not a conveyor cell", cy / 8, c);
                    break;
                }
        // Judged apart from the chain above, so a bad direction is reported even when the belt's
        // place is wrong too.
        if (d > 1) say(false, "CONVd = %u is neither left (0) nor right (1): the belt does not run", d);
    }

    // The belt is drawn only from CONVx for CONVl cells; a conveyor cell
    // outside it is not drawn at all, yet the miner stands on it and is
    // carried: a belt he cannot see.
    void check_belt_cells() {
        const unsigned cx = u16(O_CONVX), cy = u16(O_CONVY), len = u8(O_CONVL);
        if (cy == 0 || cx % 8 || cy % 8 || cy > 120) return;   // reported by check_conveyor
        for (int i = 0; i < 512; ++i) {
            const unsigned row = i / 32, col = i % 32;
            // Passes over cells of other kinds and those within the drawn belt. What remains is a
            // stray conveyor cell, and the first one is reported for the whole cavern.
            if (map[i] != CONV || (row == cy / 8 && col >= cx / 8 && col < cx / 8 + len)) continue;
            say(true, "map[%d] (row %u, column %u) is a conveyor cell outside the belt drawn by CONVx = %u, CONVy = %u, "
                      "CONVl = %u: it carries the miner unseen",
                i, row, col, cx, cy, len);
            return;
        }
    }

    // The miner must never probe outside the map: every place he can reach
    // is filled from his start, cell by cell. He passes sideways and upwards
    // through anything but walls and falls only through background and
    // crumbling floor. From where he can stand he rises at most four cells
    // (the jump's 20 pixels) and moves at most five cells sideways before he
    // stands again (a running jump covers 36 pixels). No reachable cell may
    // be on the edge of the map, and no rise may go above row 0.
    void check_enclosure(const unsigned char *cells, const char *when) {
        // A state is a cell with the rises and sideways moves still left, since a cell reached
        // with more of them leads further. That makes 16 * 32 * 5 * 6 = 15360 states. The tables
        // are static, so two checks must not run at the same time, and seen is cleared on each
        // call.
        enum { UP = 4, ACROSS = 5 };
        static bool seen[16][32][UP + 1][ACROSS + 1];
        std::memset(seen, 0, sizeof seen);
        // Each state goes on the stack once at most, as two ints, so the stack cannot overflow.
        static int stack[16 * 32 * (UP + 1) * (ACROSS + 1) * 2];
        int n = 0;
        auto push = [&](int row, int col, int up, int across) {
            // Any cell below that is not background refills both allowances, crumbling floor and
            // conveyor included. Row 15 has no row below to read.
            if (row + 1 < 16 && cells[(row + 1) * 32 + col] != EMPTY) up = UP, across = ACROSS;   // can stand here
            if (seen[row][col][up][across]) return;
            seen[row][col][up][across] = true;
            stack[n++] = row * 32 + col;
            // across is at most 5, so it fits below the factor 16: up 4 and across 3 pack to 67,
            // and 67 / 16 and 67 % 16 give them back. It is pushed after the cell and must be
            // popped before it.
            stack[n++] = up * 16 + across;
        };
        unsigned sx = u16(O_POBBYSX), sy = u16(O_POBBYSY);
        if (sx > 240 || sy > 112) return;   // reported already
        // Every cell the 16 x 16 miner touches at his start is a seed with full allowances: x 100,
        // y 96 gives columns 12 and 13 in rows 12 and 13.
        for (unsigned row = sy / 8; row <= (sy + 15) / 8 && row < 16; ++row)
            for (unsigned col = sx / 8; col <= (sx + 8) / 8; ++col) push(row, col, UP, ACROSS);
        while (n) {
            int moves = stack[--n];
            int at = stack[--n], row = at / 32, col = at % 32, up = moves / 16, across = moves % 16;
            // Must come before the moves below: a rise from row 0 would read in front of the map.
            if (row == 0 && up > 0) {
                say(true, "%sthe miner can jump above the top of the map at column %d", when, col);
                return;
            }
            // Stopping here also keeps the reads of the neighbours to the left, right and below
            // inside the map.
            if (row == 15 || col == 0 || col == 31) {
                say(true, "%sthe miner can reach row %d, column %d on the edge of the map", when, row, col);
                return;
            }
            auto open = [&](int rr, int cc) { return cells[rr * 32 + cc] != WALL; };
            if (across > 0 && open(row, col - 1)) push(row, col - 1, up, across - 1);
            if (across > 0 && open(row, col + 1)) push(row, col + 1, up, across - 1);
            if (up > 0 && open(row - 1, col)) push(row - 1, col, up - 1, across);
            int below = cells[(row + 1) * 32 + col];
            // A fall takes away the rises until he stands again but leaves the sideways moves: he
            // may still drift while falling. If the cell below has a floor under it, push refills
            // both.
            if (below == EMPTY || below == CRUMB) push(row + 1, col, 0, across);
        }
    }

    void check_special() {
        // Caverns are numbered from 0 here, as in the level set.
        if (cavern == 4) {
            // The lair guardian's 16 x 16 box runs down x 120..135 from y 1 to 102.
            for (int row = 0; row <= 12; ++row)
                for (int col = 15; col <= 16; ++col)
                    if (!cell_is(col, row, EMPTY))
                        say(true, "map[%d] (row %d, column %d) blocks the lair guardian's column", row * 32 + col, row,
                            col);
        }
        if (cavern == 7 || cavern == 11) {
            // Cells 79 and 80 are row 2, columns 15 and 16, right under a 16 x 16 picture at (120,
            // 0).
            for (int i : {79, 80})
                if (map[i] == EMPTY) say(true, "map[%d] is background: the ape at (120, 0) stands on cells 79 and 80", i);
            // Both cells are in column 17, in rows 11 and 12.
            for (int i : {369, 401})
                if (map[i] != WALL) say(true, "map[%d] = %u: the first switch opens a wall at cells 369 and 401", i, map[i]);
            for (int k = 0; k < 2; ++k)
                if (u8(O_SWITCHS + k) == 0) say(false, "SWITCHs[%d] = 0: the ape cavern has no switch %d", k, k);
            // The second guardian slot. Opening the wall adds 24 to its maximum, and the same 6
            // pixels as in check_guardians apply on top, so 210 is the highest maximum that
            // passes.
            unsigned hx = u16(O_HX + 2), hmax = u16(O_HMAX + 2);
            if (hx == NONE)
                say(false, "HROBOx[1] is unused: the opened wall lengthens the path of a guardian that is not there");
            else if (hmax + 24 + 6 > 240)
                say(true, "HROBOmax[1] = %u: once the wall opens it is %u and the path runs past x 240", hmax,
                    hmax + 24);
        }
        if (cavern == 13) {
            // Skylab j falls in four columns down to its landing height.
            static const unsigned px[12] = {8, 72, 136, 200, 40, 104, 168, 232, 24, 88, 152, 216};
            // The landing height is the top of the picture, so its lowest cell row is (height +
            // 15) / 8: rows 10, 8 and 5 for the three skylabs.
            static const unsigned land[3] = {72, 56, 32};
            for (int j = 0; j < 3; ++j)
                for (int c = 0; c < 4; ++c)
                    for (unsigned row = 0; row <= (land[j] + 15) / 8; ++row)
                        for (unsigned col = px[j * 4 + c] / 8; col <= px[j * 4 + c] / 8 + 1; ++col)
                            if (!cell_is(col, row, EMPTY)) {
                                say(true, "map[%u] (row %u, column %u) is in the path of skylab %d falling at x %u",
                                    row * 32 + col, row, col, j, px[j * 4 + c]);
                                // Ends the row loop too, as the break leaves only the column loop.
                                // Each fall is thus reported once and the next one is still
                                // checked.
                                row = 99;
                                break;
                            }
        }
        if (cavern == 18 && !cell_is(23, 0, EMPTY))
            say(true, "map[23] = %u: the solar beam enters at row 0, column 23, which must be background", map[23]);
        if (cavern == 19) {
            // The closing picture covers the top eight cell rows.
            if (u16(O_EXITY) < 64) say(false, "the exit lies under the picture over the top of the cavern");
            // Only keys that are in use count; 64 pixels are the eight rows of the picture.
            for (int k = 0; k < 5; ++k)
                if (u8(O_KEYS + k) == 1 && u16(O_KEYX + 2 * k) != NONE && u16(O_KEYY + 2 * k) < 64)
                    say(false, "key %d lies under the picture over the top of the cavern", k);
        }
    }

    // take_name comes first because every finding carries the name, and check_map second because
    // the checks after it read map.
    void run() {
        take_name();
        check_map();
        check_graphics();
        check_positions();
        check_guardians();
        check_conveyor();
        check_belt_cells();
        check_enclosure(map, "");
        if (cavern == 7 || cavern == 11) {
            // Once the ape has fallen and the wall is open.
            unsigned char opened[512];
            // Works on a copy, because check_special still has to find the ape's floor and the
            // wall in map as the record gives them.
            std::memcpy(opened, map, sizeof opened);
            opened[79] = opened[80] = opened[369] = opened[401] = EMPTY;
            check_enclosure(opened, "with the ape fallen and the wall open, ");
        }
        check_special();
    }
};

}  // namespace

// The record must hold 746 bytes. The cavern number labels the findings and also selects the
// special checks, so a record has to be checked under the number it will be played as.
std::vector<LevelFinding> validate_cavern(const unsigned char *record, int cavern) {
    Checker c{record, cavern, "", {}, {}};
    c.run();
    return c.out;
}

// Reads nothing from data that is too short. Data that is too long is reported, and its first 20
// records are checked all the same.
std::vector<LevelFinding> validate_level_set(const unsigned char *data, size_t size) {
    std::vector<LevelFinding> out;
    if (size != static_cast<size_t>(RECORD) * CAVERNS) {
        // Whoever reads the file need not read past one byte more than a set.
        char buf[120];
        std::snprintf(buf, sizeof buf, "the file holds %s%zu bytes; a level set is %d records of %d bytes, %d in all",
                      size > static_cast<size_t>(RECORD) * CAVERNS ? "more than " : "",
                      size > static_cast<size_t>(RECORD) * CAVERNS ? static_cast<size_t>(RECORD) * CAVERNS : size,
                      CAVERNS, RECORD, RECORD * CAVERNS);
        // Cavern -1 marks a finding about the file as a whole.
        out.push_back({true, -1, buf});
        if (size < static_cast<size_t>(RECORD) * CAVERNS) return out;
    }
    for (int k = 0; k < CAVERNS; ++k) {
        std::vector<LevelFinding> one = validate_cavern(data + k * RECORD, k);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}
