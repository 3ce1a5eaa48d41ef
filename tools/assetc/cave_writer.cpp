// SPDX-License-Identifier: GPL-3.0-or-later
// The cavern source written back from a record: the compiler's own format,
// the fields in the order the caverns under assets/ give them. What is
// written is compiled again before it is handed out, so a source from here
// always compiles to the very record it came from.
#include <cstdio>
#include "assetc.h"
#include "cave_record.h"

namespace assetc {

namespace {

// Unchecked reads over a record that the caller keeps alive; write_cave tests the size before
// making one. u16 takes the low byte first, so 0x2C then 0x01 reads as 300.
struct Reader {
    const Bytes &r;
    unsigned u8(int off) const { return r[off]; }
    unsigned u16(int off) const { return r[off] | (r[off + 1] << 8); }
};

std::string field(const char *name, unsigned v) { return std::string(" ") + name + "=" + std::to_string(v); }

// "ink=11 gfx=17", with the paper only where it is not 0.
std::string colours(const Reader &in, int off, bool with_gfx) {
    std::string s = field("ink", in.u8(off));
    if (in.u8(off + 1)) s += field("paper", in.u8(off + 1));
    if (with_gfx) s += field("gfx", in.u8(off + 2));
    return s;
}

std::string line(const char *what, const std::string &fields) {
    std::string s = what;
    // Pads the keyword to 11 columns, or by one space if it is already that long. fields must
    // begin with a space, as field() makes it, since substr(1) drops the first character.
    s.resize(s.size() < 11 ? 11 : s.size() + 1, ' ');
    return s + fields.substr(1) + "\n";
}

// The first byte where two records differ, named by the field it lies in.
std::string first_difference(const Bytes &want, const Bytes &got) {
    // Must stay in rising order of offset: the loop below keeps the last entry that starts at or
    // before the byte. Byte 547 is past background at 546 and short of floor at 548, so it is
    // named background. conveyor and key appear twice because their bytes lie in two places.
    static const struct { int off; const char *name; } names[] = {
        {O_MAP, "map"}, {O_TITLE, "name"}, {O_BORDER, "border"}, {O_BGINK, "background"},
        {O_PLAT1, "floor"}, {O_PLAT2, "floor2"}, {O_WALL, "wall"}, {O_CRUMB, "crumble"}, {O_KILL1, "deadly1"},
        {O_KILL2, "deadly2"}, {O_CONV, "conveyor"}, {O_POBBYSX, "start"}, {O_CONVX, "conveyor"},
        {O_KEYX, "key"}, {O_KEYGFX, "keygfx"}, {O_KEYS, "key"}, {O_SWITCHX, "switch"}, {O_EXITX, "exit"},
        {O_AIR, "air"}, {O_HINK, "hguard"}, {O_VINK, "vguard"},
    };
    for (size_t i = 0; i < want.size(); ++i) {
        if (i < got.size() && want[i] == got[i]) continue;
        const char *what = "map";
        for (const auto &n : names)
            if (static_cast<int>(i) >= n.off) what = n.name;
        char buf[160];
        std::snprintf(buf, sizeof buf, "byte %zu (%s) holds %u, which the source cannot say", i, what, want[i]);
        return buf;
    }
    return "";
}

}  // namespace

std::string write_cave(const Bytes &rec, const std::string &name) {
    if (rec.size() != static_cast<size_t>(CAVE_RECORD))
        throw AssetError(name, 0, "a cavern record has " + std::to_string(CAVE_RECORD) + " bytes");
    Reader in{rec};
    std::string out;
    // Quotes inside the name need no escape, as compile_cave reads from the first quote to the
    // last.
    out += "name       \"" + std::string(rec.begin() + O_TITLE, rec.begin() + O_TITLE + 32) + "\"\n";
    if (in.u8(O_TITLE + 32)) out += line("title33", " " + std::to_string(in.u8(O_TITLE + 32)));
    out += line("border", " " + std::to_string(in.u8(O_BORDER)));
    std::string bg = in.u8(O_BGINK) ? field("ink", in.u8(O_BGINK)) : "";
    out += line("background", bg + field("paper", in.u8(O_BGPAPER)));
    static const struct { const char *what; int off; } blocks[] = {
        {"floor", O_PLAT1}, {"floor2", O_PLAT2}, {"wall", O_WALL},
        {"crumble", O_CRUMB}, {"deadly1", O_KILL1}, {"deadly2", O_KILL2},
    };
    for (const auto &b : blocks) out += line(b.what, colours(in, b.off, true));

    bool belt_cells = false;
    for (int i = 0; i < 512; ++i) belt_cells = belt_cells || in.u8(O_MAP + i) == 7;
    // The line is needed if the map has belt cells, as the compiler then demands one, or if a
    // conveyor byte is not 0, which would otherwise be lost. With neither, leaving it out compiles
    // back to the same zeros.
    bool belt = belt_cells;
    for (int off = O_CONV; off < O_CONV + 3; ++off) belt = belt || in.u8(off);
    for (int off = O_CONVX; off < O_CONVL + 1; ++off) belt = belt || in.u8(off);
    const unsigned dir = in.u8(O_CONVD);
    if (belt)
        out += line("conveyor", colours(in, O_CONV, true) + field("x", in.u16(O_CONVX)) + field("y", in.u16(O_CONVY)) +
                                    field("len", in.u8(O_CONVL)) +
                                    (dir == 1 ? " dir=right" : dir == 0 ? " dir=left" : field("dir", dir)));

    // A value with no word for it is written as a number, so that the compiler's range check
    // refuses it instead of it passing for a direction.
    out += line("start", field("x", in.u16(O_POBBYSX)) + field("y", in.u16(O_POBBYSY)) +
                             (in.u8(O_POBBYSD) == 0 ? " face=right" : in.u8(O_POBBYSD) == 1 ? " face=left"
                                                                                         : field("face", in.u8(O_POBBYSD))));
    out += line("keygfx", " " + std::to_string(in.u8(O_KEYGFX)));
    for (int k = 0; k < 5; ++k) {
        unsigned x = in.u16(O_KEYX + 2 * k), y = in.u16(O_KEYY + 2 * k), s = in.u8(O_KEYS + k);
        // The compiler leaves an absent slot in just this state. Stopping here drops a key after a
        // gap, which the comparison at the end catches: with slot 0 absent and x=8 in slot 1, byte
        // 582 holds 8 but compiles back as 255.
        if (x == 0xFFFF && y == 0xFFFF && s == 0) break;
        out += line("key", field("x", x) + field("y", y) + (s == 1 ? "" : field("state", s)));
    }
    for (int k = 0; k < 2; ++k) {
        unsigned x = in.u16(O_SWITCHX + 2 * k), y = in.u16(O_SWITCHY + 2 * k), s = in.u8(O_SWITCHS + k);
        if (x == 0xFFFF && y == 0xFFFF && s == 0) break;
        out += line("switch", field("x", x) + field("y", y) + (s == 1 ? "" : field("state", s)));
    }
    out += line("exit", field("x", in.u16(O_EXITX)) + field("y", in.u16(O_EXITY)) + field("gfx", in.u8(O_EXITGFX)));
    out += line("air", " " + std::to_string(in.u8(O_AIR)));
    for (int k = 0; k < 4; ++k) {
        // Only x is tested. If the rest of the slot differs from what the compiler leaves in an
        // unused one, the final comparison refuses the record.
        if (in.u16(O_HX + 2 * k) == 0xFFFF) break;
        std::string f = field("ink", in.u8(O_HINK + k));
        if (in.u8(O_HPAPER + k)) f += field("paper", in.u8(O_HPAPER + k));
        f += field("x", in.u16(O_HX + 2 * k)) + field("y", in.u16(O_HY + 2 * k)) + field("min", in.u16(O_HMIN + 2 * k)) +
             field("max", in.u16(O_HMAX + 2 * k));
        f += in.u8(O_HD + k) == 1 ? " dir=left" : in.u8(O_HD + k) == 0 ? " dir=right" : field("dir", in.u8(O_HD + k));
        f += field("speed", in.u8(O_HS + k)) + field("gfx", in.u16(O_HGFX + 2 * k));
        if (in.u8(O_HFLIP + k)) f += field("flip", in.u8(O_HFLIP + k));
        if (in.u8(O_HANIM + k)) f += field("anim", in.u8(O_HANIM + k));
        out += line("hguard", f);
    }
    for (int k = 0; k < 4; ++k) {
        if (in.u16(O_VX + 2 * k) == 0xFFFF) break;
        std::string f = field("ink", in.u8(O_VINK + k));
        if (in.u8(O_VPAPER + k)) f += field("paper", in.u8(O_VPAPER + k));
        f += field("x", in.u16(O_VX + 2 * k)) + field("y", in.u16(O_VY + 2 * k)) + field("min", in.u16(O_VMIN + 2 * k)) +
             field("max", in.u16(O_VMAX + 2 * k));
        // Vertical guardians use the other pair of words for the same two values: up is 1, down is
        // 0.
        f += in.u8(O_VD + k) == 1 ? " dir=up" : in.u8(O_VD + k) == 0 ? " dir=down" : field("dir", in.u8(O_VD + k));
        f += field("speed", in.u8(O_VS + k)) + field("gfx", in.u16(O_VGFX + 2 * k));
        if (in.u8(O_VANIM + k)) f += field("anim", in.u8(O_VANIM + k));
        out += line("vguard", f);
    }
    out += "map\n";
    for (int row = 0; row < 16; ++row) {
        // A code past 7 keeps its '?', which is no cell letter, so the compiler refuses the row.
        std::string s(32, '?');
        for (int col = 0; col < 32; ++col) {
            unsigned c = in.u8(O_MAP + row * 32 + col);
            // Both belt letters compile to 7, so the stored direction picks the one that agrees
            // with the conveyor line.
            if (c == 7) s[col] = dir == 1 ? '>' : '<';
            else if (c < 7) s[col] = CAVE_CELL_LETTERS[c];
        }
        out += s + "\n";
    }

    // Checked by the compiler itself: a record with values the source cannot
    // hold (a map code past 7, a guardian ink of 0, keys after a gap) is
    // refused here rather than saved as a source that means something else.
    Bytes again;
    try {
        again = compile_cave(out, name);
    } catch (const AssetError &e) {
        std::string why = e.what();
        // The text reads "name:line: reason". Searching for ": " after the first colon finds the
        // end of the line number, so only the reason is kept. The number counts lines of the text
        // built here, which the caller does not get on failure.
        size_t at = why.find(": ", why.find(':') + 1);
        throw AssetError(name, 0, "cannot be written as source: " + (at == std::string::npos ? why : why.substr(at + 2)));
    }
    // A source that compiles may still have lost something, such as a guardian after an unused
    // slot, so the bytes decide.
    if (again != rec) throw AssetError(name, 0, "cannot be written as source: " + first_difference(rec, again));
    return out;
}

}  // namespace assetc
