// SPDX-License-Identifier: GPL-3.0-or-later
// Cavern sources: a 32 x 16 character map and named fields, compiled to one
// 746-byte record of the level-set file (16-bit values little-endian).
#include <map>
#include <memory>
#include <set>
#include "assetc.h"
#include "cave_record.h"
#include "lines.h"

namespace assetc {

namespace {


// Counts of the graphics the indices select.
const int BLOCKS = 104, CONVSETS = 10, EXITS = 21, KEYGFX = 17, HFRAMES = 120, VFRAMES = 28;

// A record being filled in, all bytes zero until set. The setters check neither offset nor range
// and keep only the low bits, so callers range-check first: 256 given to u8at would be stored as
// 0.
struct Rec {
    Bytes b = Bytes(CAVE_RECORD, 0);
    void u8at(int off, long v) { b[off] = static_cast<uint8_t>(v); }
    void u16at(int off, long v) {
        b[off] = static_cast<uint8_t>(v & 0xFF);
        b[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
};

// The key=value words of one line, checked against the names allowed.
struct Fields {
    std::map<std::string, std::string> kv;
    // Held by reference, so the string must outlive the object. compile_cave passes its own name
    // argument, which lasts even for the conveyor's fields, kept until after the last line is
    // read.
    const std::string &file;
    int line;
    Fields(const std::vector<std::string> &t, const std::set<std::string> &allowed, const std::string &f, int l)
        : file(f), line(l) {
        for (size_t i = 1; i < t.size(); ++i) {
            size_t eq = t[i].find('=');
            if (eq == std::string::npos || eq == 0) throw AssetError(file, line, "expected name=value, got '" + t[i] + "'");
            std::string k = t[i].substr(0, eq);
            if (!allowed.count(k)) throw AssetError(file, line, "unknown field '" + k + "' for " + t[0]);
            if (kv.count(k)) throw AssetError(file, line, "field '" + k + "' given twice");
            kv[k] = t[i].substr(eq + 1);
        }
    }
    bool has(const std::string &k) const { return kv.count(k) != 0; }
    long num(const std::string &k, long lo, long hi) const {
        auto it = kv.find(k);
        if (it == kv.end()) throw AssetError(file, line, "missing field '" + k + "'");
        long v;
        // left and up are 1, right and down 0, as the guardians' dir and the start's face are
        // stored. The conveyor stores the opposite, so compile_cave reads its words itself.
        if (it->second == "left" || it->second == "up") v = 1;
        else if (it->second == "right" || it->second == "down") v = 0;
        else v = parse_number(it->second, file, line);
        if (v < lo || v > hi)
            throw AssetError(file, line, k + " = " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                                             std::to_string(hi));
        return v;
    }
    // The default is returned without a range check; a value that is given is still held to
    // lo..hi.
    long num(const std::string &k, long lo, long hi, long dflt) const { return has(k) ? num(k, lo, hi) : dflt; }
};

long single(const std::vector<std::string> &t, long lo, long hi, const std::string &file, int line) {
    if (t.size() != 2) throw AssetError(file, line, t[0] + " takes one value");
    long v = parse_number(t[1], file, line);
    if (v < lo || v > hi)
        throw AssetError(file, line, t[0] + " = " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                                         std::to_string(hi));
    return v;
}

// The codes match the positions in CAVE_CELL_LETTERS, which write_cave uses for the way back, so
// the two must change together. Both belt letters give 7: the map bytes keep no direction, and
// O_CONVD holds it instead. An unknown letter gives -1, which the caller must test before storing.
int cell_code(char c) {
    switch (c) {
    case '.': return 0;
    case '=': return 1;
    case '-': return 2;
    case '#': return 3;
    case '~': return 4;
    case 'x': return 5;
    case 'X': return 6;
    case '>': case '<': return 7;
    default: return -1;
    }
}

}  // namespace

// Walks the lines once and stores nearly every field as it is read, so fields may come in any
// order. Two things wait until after the loop: the check for missing fields, then the conveyor,
// whose defaults come from a map that may follow its line. The first fault throws, so no partial
// record is returned.
Bytes compile_cave(const std::string &text, const std::string &name) {
    Rec r;
    std::vector<Line> lines = split_lines(text);
    std::set<std::string> seen;
    int keys = 0, switches = 0, hrobos = 0, vrobos = 0;
    std::unique_ptr<Fields> conv;
    int conv_lineno = 0;
    // The rows as typed, because the record's cell codes no longer tell '<' from '>'.
    std::string cells[16];

    // Unused slots are absent: positions 65535.
    for (int k = 0; k < 5; ++k) { r.u16at(O_KEYX + 2 * k, 0xFFFF); r.u16at(O_KEYY + 2 * k, 0xFFFF); }
    for (int k = 0; k < 2; ++k) { r.u16at(O_SWITCHX + 2 * k, 0xFFFF); r.u16at(O_SWITCHY + 2 * k, 0xFFFF); }
    // 65535 lies outside the position ranges accepted below, so a slot in use cannot be mistaken
    // for an absent one. write_cave stops listing guardians at the first such x.
    for (int k = 0; k < 4; ++k) {
        r.u16at(O_HX + 2 * k, 0xFFFF); r.u16at(O_HY + 2 * k, 0xFFFF);
        r.u16at(O_VX + 2 * k, 0xFFFF); r.u16at(O_VY + 2 * k, 0xFFFF);
    }

    // Fields that would overwrite themselves if repeated. key, switch, hguard and vguard are left
    // out because each such line fills the next slot, and a count sets their limit.
    const std::set<std::string> once = {"name", "border", "background", "floor", "floor2", "wall", "crumble",
                                        "deadly1", "deadly2", "conveyor", "start", "keygfx", "exit", "air",
                                        "title33", "map"};
    size_t i = 0;
    while (i < lines.size()) {
        // i moves on before the line is handled, so the map branch finds its first row at lines[i]
        // and leaves i past its last.
        const Line &ln = lines[i++];
        if (is_comment(ln.text)) continue;
        std::vector<std::string> t = split_words(ln.text);
        if (t.empty()) continue;
        const std::string &what = t[0];
        const std::string &f = name;
        int n = ln.number;
        if (once.count(what)) {
            if (seen.count(what)) throw AssetError(f, n, what + " given twice");
            seen.insert(what);
        }
        if (what == "name") {
            // Taken from the whole line, not the split words, so spaces in the name survive. The
            // first and last quotes bound it, so the name itself may contain quotes. A lone quote
            // makes a and b equal and is refused.
            size_t a = ln.text.find('"'), b = ln.text.rfind('"');
            if (a == std::string::npos || b == a) throw AssetError(f, n, "the name goes in double quotes");
            std::string s = ln.text.substr(a + 1, b - a - 1);
            if (s.size() > 32) throw AssetError(f, n, "the name has more than 32 characters");
            for (char c : s)
                if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127)
                    throw AssetError(f, n, "the name may use characters 32..127 only");
            // Short names are filled with spaces, so an empty one becomes 32 of them. The 33rd
            // title byte stays 0 unless a title33 line sets it.
            s.resize(32, ' ');
            for (int k = 0; k < 32; ++k) r.u8at(O_TITLE + k, static_cast<unsigned char>(s[k]));
        } else if (what == "title33") {
            r.u8at(O_TITLE + 32, single(t, 0, 255, f, n));
        } else if (what == "border") {
            r.u8at(O_BORDER, single(t, 0, 255, f, n));
        } else if (what == "air") {
            r.u8at(O_AIR, single(t, 0, 255, f, n));
        } else if (what == "keygfx") {
            r.u8at(O_KEYGFX, single(t, 0, KEYGFX - 1, f, n));
        } else if (what == "background") {
            Fields v(t, {"ink", "paper"}, f, n);
            r.u8at(O_BGINK, v.num("ink", 0, 255, 0));
            r.u8at(O_BGPAPER, v.num("paper", 0, 255));
        } else if (what == "floor" || what == "floor2" || what == "wall" || what == "crumble" || what == "deadly1" ||
                   what == "deadly2") {
            // Each kind owns three bytes in a row: ink, paper, graphic. For wall, off is 554, so
            // its paper goes to 555 and its graphic to 556.
            int off = what == "floor" ? O_PLAT1 : what == "floor2" ? O_PLAT2 : what == "wall" ? O_WALL
                    : what == "crumble" ? O_CRUMB : what == "deadly1" ? O_KILL1 : O_KILL2;
            Fields v(t, {"ink", "paper", "gfx"}, f, n);
            r.u8at(off, v.num("ink", 0, 15));
            r.u8at(off + 1, v.num("paper", 0, 255, 0));
            r.u8at(off + 2, v.num("gfx", 0, BLOCKS - 1));
        } else if (what == "conveyor") {
            conv.reset(new Fields(t, {"ink", "paper", "gfx", "x", "y", "len", "dir"}, f, n));
            conv_lineno = n;
        } else if (what == "start") {
            Fields v(t, {"x", "y", "face"}, f, n);
            r.u16at(O_POBBYSX, v.num("x", 0, 240));
            r.u16at(O_POBBYSY, v.num("y", 0, 112));
            r.u8at(O_POBBYSD, v.num("face", 0, 1));
        } else if (what == "key") {
            // Tested before the slot is used: a sixth key would have its x written at 590, over
            // the first key's y.
            if (keys == 5) throw AssetError(f, n, "more than five keys");
            Fields v(t, {"x", "y", "state"}, f, n);
            r.u16at(O_KEYX + 2 * keys, v.num("x", 0, 248));
            r.u16at(O_KEYY + 2 * keys, v.num("y", 0, 120));
            r.u8at(O_KEYS + keys, v.num("state", 0, 255, 1));
            ++keys;
        } else if (what == "switch") {
            if (switches == 2) throw AssetError(f, n, "more than two switches");
            Fields v(t, {"x", "y", "state"}, f, n);
            r.u16at(O_SWITCHX + 2 * switches, v.num("x", 0, 248));
            r.u16at(O_SWITCHY + 2 * switches, v.num("y", 0, 120));
            r.u8at(O_SWITCHS + switches, v.num("state", 0, 2, 1));
            ++switches;
        } else if (what == "exit") {
            Fields v(t, {"x", "y", "gfx"}, f, n);
            // The map is 256 by 128 units, 8 to a cell. The exit, the start and the guardians may
            // reach 240 and 112, 16 short of its far edges; keys and switches may reach 248 and
            // 120, 8 short.
            r.u16at(O_EXITX, v.num("x", 0, 240));
            r.u16at(O_EXITY, v.num("y", 0, 112));
            r.u8at(O_EXITGFX, v.num("gfx", 0, EXITS - 1));
        } else if (what == "hguard") {
            if (hrobos == 4) throw AssetError(f, n, "more than four horizontal guardians");
            Fields v(t, {"ink", "paper", "x", "y", "min", "max", "dir", "speed", "gfx", "flip", "anim"}, f, n);
            int k = hrobos++;
            long x = v.num("x", 0, 240), mn = v.num("min", 0, 240), mx = v.num("max", 0, 240);
            if (!(mn <= x && x <= mx)) throw AssetError(f, n, "x must lie between min and max");
            long gfx = v.num("gfx", 0, HFRAMES - 1), flip = v.num("flip", 0, 255, 0), anim = v.num("anim", 0, 255, 0);
            // The three values together may reach frame 119 at most. With flip 4 and anim 7, which
            // adds 3, gfx 112 gives 119 and passes; 113 gives 120 and is refused.
            if (gfx + flip + ((255 & anim) >> 1) > HFRAMES - 1)
                throw AssetError(f, n, "the guardian's frames run past the last horizontal frame");
            r.u8at(O_HINK + k, v.num("ink", 1, 16));
            r.u8at(O_HPAPER + k, v.num("paper", 0, 255, 0));
            r.u16at(O_HX + 2 * k, x);
            r.u16at(O_HY + 2 * k, v.num("y", 0, 112));
            r.u16at(O_HMIN + 2 * k, mn);
            r.u16at(O_HMAX + 2 * k, mx);
            r.u8at(O_HD + k, v.num("dir", 0, 1));
            r.u8at(O_HS + k, v.num("speed", 0, 1, 0));
            r.u16at(O_HGFX + 2 * k, gfx);
            r.u8at(O_HFLIP + k, flip);
            r.u8at(O_HANIM + k, anim);
        } else if (what == "vguard") {
            if (vrobos == 4) throw AssetError(f, n, "more than four vertical guardians");
            Fields v(t, {"ink", "paper", "x", "y", "min", "max", "dir", "speed", "gfx", "anim"}, f, n);
            int k = vrobos++;
            long y = v.num("y", 0, 112), mn = v.num("min", 0, 112), mx = v.num("max", 0, 112);
            if (!(mn <= y && y <= mx)) throw AssetError(f, n, "y must lie between min and max");
            r.u8at(O_VINK + k, v.num("ink", 1, 16));
            r.u8at(O_VPAPER + k, v.num("paper", 0, 255, 0));
            r.u16at(O_VX + 2 * k, v.num("x", 0, 240));
            r.u16at(O_VY + 2 * k, y);
            r.u16at(O_VMIN + 2 * k, mn);
            r.u16at(O_VMAX + 2 * k, mx);
            r.u8at(O_VD + k, v.num("dir", 0, 1));
            r.u8at(O_VS + k, v.num("speed", 0, 16));
            // The limit is 24, which leaves room for gfx + 3 at 27, the last vertical frame.
            r.u16at(O_VGFX + 2 * k, v.num("gfx", 0, VFRAMES - 4));
            r.u8at(O_VANIM + k, v.num("anim", 0, 255, 0));
        } else if (what == "map") {
            if (t.size() != 1) throw AssetError(f, n, "map stands alone on its line; the 16 rows follow");
            for (int row = 0; row < 16; ++row) {
                if (i >= lines.size()) throw AssetError(f, n, "the map needs 16 rows");
                // Rows are taken as they stand, without the comment and blank-line tests of the
                // main loop: a row of '#' is 32 walls, and an empty line among the rows is an
                // error.
                const Line &ml = lines[i++];
                if (ml.text.size() != 32)
                    throw AssetError(f, ml.number, "a map row has 32 cells, this one " + std::to_string(ml.text.size()));
                for (int col = 0; col < 32; ++col) {
                    int code = cell_code(ml.text[col]);
                    if (code < 0) throw AssetError(f, ml.number, std::string("unknown cell '") + ml.text[col] + "'");
                    r.u8at(O_MAP + row * 32 + col, code);
                }
                cells[row] = ml.text;
            }
        } else {
            throw AssetError(f, n, "unknown field '" + what + "'");
        }
    }
    // keygfx, conveyor and title33 may be left out, and their bytes then stay 0. A missing field
    // has no line of its own, so the error carries the number of the last one. Past this check,
    // cells holds 16 full rows for the scan below.
    for (const char *need : {"name", "border", "background", "floor", "floor2", "wall", "crumble", "deadly1",
                             "deadly2", "start", "exit", "air", "map"})
        if (!seen.count(need)) throw AssetError(name, lines.empty() ? 1 : lines.back().number,
                                                std::string("missing '") + need + "'");

    // The conveyor: its run of cells in the map gives position, length and
    // direction unless the conveyor line names them.
    int runs = 0, run_row = 0, run_col = 0, run_len = 0;
    char run_char = 0;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 32; ++col) {
            char c = cells[row][col];
            if (c != '<' && c != '>') continue;
            // A run is a stretch of one letter within one row, so "<<>>" counts as two. Only the
            // first is measured: "<<<<" in columns 2..5 of row 9 gives run_col 2, run_row 9 and
            // run_len 4, hence the defaults x=16, y=72, len=4 and direction 0.
            bool starts = col == 0 || cells[row][col - 1] != c;
            if (starts && ++runs == 1) {
                run_row = row;
                run_col = col;
                run_char = c;
            }
            if (runs == 1) ++run_len;
        }
    int at = conv_lineno ? conv_lineno : 1;
    if (runs > 1) throw AssetError(name, at, "the map has more than one conveyor");
    if (runs == 1 && !conv) throw AssetError(name, at, "the map has conveyor cells but no conveyor line");
    if (conv) {
        const Fields &v = *conv;
        r.u8at(O_CONV, v.num("ink", 0, 15));
        r.u8at(O_CONV + 1, v.num("paper", 0, 255, 0));
        r.u8at(O_CONV + 2, v.num("gfx", 0, CONVSETS - 1));
        // '<' carries the miner left (direction 0), '>' right (1).
        r.u16at(O_CONVX, v.num("x", 0, 248, run_col * 8));
        r.u16at(O_CONVY, v.num("y", 0, 120, run_row * 8));
        r.u8at(O_CONVL, v.num("len", 0, 32, run_len));
        // Compared as words first, because num would turn right into 0 and left into 1, the
        // reverse of what a belt stores. A number goes through num and must be 0 or 1.
        r.u8at(O_CONVD, v.has("dir") ? (v.kv.at("dir") == "right" ? 1 : v.kv.at("dir") == "left" ? 0
                                        : v.num("dir", 0, 1)) : (run_char == '>' ? 1 : 0));
    }
    return r.b;
}

}  // namespace assetc
