// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's document and its operations over the game's level tables.
#include "editor/document.h"
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include "assetc.h"
#include "data/levels.h"

// Edits the twenty caverns in place in the global level tables and keeps an undo history of whole
// cavern records. An editing operation opens an Edit that snapshots the cavern EDcave names, then
// writes into the tables; when the outermost scope ends, the Edit compares records and pushes a
// Change. ed_move_cavern touches two caverns and pushes its own. Undo and redo load the stored
// records back. Properties are reached by name through find_slot, which yields a table pointer and
// a range. Opening and saving convert between the tables and files, and saved_set keeps the bytes
// ed_modified compares with.
int EDcave = 0;
std::string EDsource[20];

namespace {

typedef std::vector<u8> Record;

// Whole records are kept, not the single edit, so undo and redo need not know what the operation
// did: one loads before, the other loads after.
struct Change {
    int cave;
    Record before, after;
    std::string what;
    // A cavern moved to another number changes a second one too.
    int other = -1;
    Record other_before, other_after;
};
// The newest entry is at the back of both. A new change empties redo_stack, since its records were
// taken from a state that no longer leads on from the tables.
std::vector<Change> undo_stack, redo_stack;
std::vector<u8> saved_set;      // the set as last opened or saved
struct Edit;
// Owns its Edits: ed_group_begin makes one with new, ed_group_end deletes it.
std::vector<Edit *> groups;     // the drags under way

// One change in the making: the cavern's record before, and on leaving the
// scope, the change goes on the undo stack if anything is different.
// An operation made of others is one change: only the outermost counts.
int edit_depth = 0;
// Has to exist before the first write to the tables, because the constructor takes the snapshot. A
// drag, for example, opens a group at depth 0, so that Edit is outer; each ed_set_cell inside it
// starts at depth 1 and records nothing, and ending the group pushes one Change for all the cells.
struct Edit {
    int cave;
    Record before;
    std::string what;
    bool outer;
    explicit Edit(const char *w) : cave(EDcave), before(ed_record(EDcave)), what(w), outer(edit_depth++ == 0) {}
    ~Edit() {
        --edit_depth;
        if (!outer) return;
        // Reads the cavern stored at the start, not EDcave, which may name another one when a
        // group ends.
        Record after = ed_record(cave);
        // An operation that left the record as it was adds no entry and leaves the redo entries
        // alone.
        if (after == before) return;
        undo_stack.push_back({cave, before, after, what, -1, {}, {}});
        redo_stack.clear();
    }
};

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

bool write_file(const std::string &path, const void *data, size_t size) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    bool good = std::fwrite(data, 1, size, fp) == size;
    // fclose stands first so that the file is closed even after a short write. Buffered bytes may
    // go out only at this point, so its failure counts as a failed write.
    return std::fclose(fp) == 0 && good;
}

// A property: a byte or a 16-bit entry of the level tables.
struct Slot {
    // Exactly one of b and w is set, and ed_get and ed_set test b to choose the width. Both lo and
    // hi are allowed values.
    u8 *b;
    u16 *w;
    int lo, hi;
};

// Points s at the entry of the cavern EDcave names during this call, so a Slot must not be reused
// after EDcave changes. Each match fills s and then returns true by way of the comma operator.
bool find_slot(const std::string &name, Slot &s) {
    const int c = EDcave;
    struct Bank { const char *name; u8 *ink, *paper, *gfx; int gfx_hi; };
    const Bank banks[] = {
        {"floor", PLAT1ink, PLAT1paper, PLAT1gfx, 103}, {"floor2", PLAT2ink, PLAT2paper, PLAT2gfx, 103},
        {"wall", WALLink, WALLpaper, WALLgfx, 103},     {"crumble", CRUMBink, CRUMBpaper, CRUMBgfx, 103},
        {"deadly1", KILL1ink, KILL1paper, KILL1gfx, 103}, {"deadly2", KILL2ink, KILL2paper, KILL2gfx, 103},
        {"conveyor", CONVink, CONVpaper, CONVgfx, 9},
    };
    for (const Bank &b : banks) {
        std::string n = b.name;
        if (name == n + ".ink") return s = {b.ink + c, nullptr, 0, 15}, true;
        if (name == n + ".paper") return s = {b.paper + c, nullptr, 0, 255}, true;
        if (name == n + ".gfx") return s = {b.gfx + c, nullptr, 0, b.gfx_hi}, true;
    }
    if (name == "air") return s = {AIR + c, nullptr, 0, 255}, true;
    if (name == "border") return s = {BORDER + c, nullptr, 0, 255}, true;
    if (name == "background.paper") return s = {BGpaper + c, nullptr, 0, 255}, true;
    if (name == "keygfx") return s = {KEYgfx + c, nullptr, 0, 16}, true;
    if (name == "exit.gfx") return s = {EXITgfx + c, nullptr, 0, 20}, true;
    if (name == "start.face") return s = {POBBYsd + c, nullptr, 0, 1}, true;
    if (name == "conveyor.dir") return s = {CONVd + c, nullptr, 0, 1}, true;
    // "h2.speed", "v0.gfx": a guardian's own values.
    if (name.size() > 3 && (name[0] == 'h' || name[0] == 'v') && name[1] >= '0' && name[1] <= '3' && name[2] == '.') {
        // The guardian tables are [cavern][4] and are indexed here as one flat run: cavern 3 with
        // "h2.speed" gives k = 3 * 4 + 2 = 14.
        const int k = c * 4 + (name[1] - '0');
        const std::string f = name.substr(3);
        const bool h = name[0] == 'h';
        // An empty slot has no properties: ed_props leaves its names out, ed_get answers -1 and
        // ed_set refuses.
        if ((h ? &HROBOx[0][0] : &VROBOx[0][0])[k] == NONE16) return false;
        if (f == "ink") return s = {(h ? &HROBOink[0][0] : &VROBOink[0][0]) + k, nullptr, 1, 16}, true;
        if (f == "paper") return s = {(h ? &HROBOpaper[0][0] : &VROBOpaper[0][0]) + k, nullptr, 0, 255}, true;
        if (f == "dir") return s = {(h ? &HROBOd[0][0] : &VROBOd[0][0]) + k, nullptr, 0, 1}, true;
        if (f == "speed") return s = {(h ? &HROBOs[0][0] : &VROBOs[0][0]) + k, nullptr, 0, h ? 1 : 16}, true;
        // The one property with 16-bit storage, so w is set and b is null.
        if (f == "gfx") return s = {nullptr, (h ? &HROBOgfx[0][0] : &VROBOgfx[0][0]) + k, 0, h ? 119 : 24}, true;
        if (f == "anim") return s = {(h ? &HROBOanim[0][0] : &VROBOanim[0][0]) + k, nullptr, 0, 255}, true;
        // Only walking guardians have a flip table, so "v0.flip" ends in false.
        if (h && f == "flip") return s = {&HROBOflip[0][0] + k, nullptr, 0, 255}, true;
    }
    return false;
}

}  // namespace

// ---- the document ----------------------------------------------------------

std::vector<u8> ed_record(int cave) {
    // savegame_record gets a bare pointer, so the buffer must have its full size beforehand.
    Record r(LEVEL_RECORD_SIZE);
    savegame_record(cave, r.data());
    return r;
}

std::vector<u8> ed_set_bytes() {
    std::vector<u8> b(LEVEL_FILE_SIZE);
    savegame_bytes(b.data());
    return b;
}

std::string ed_open_set(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<u8> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked before cleargame, so a file of the wrong size leaves the open set untouched.
    if (b.size() != static_cast<size_t>(LEVEL_FILE_SIZE))
        return path + " holds " + std::to_string(b.size()) + " bytes; a level set has " +
               std::to_string(LEVEL_FILE_SIZE);
    cleargame();
    loadgame_bytes(b.data(), static_cast<long>(b.size()));
    for (std::string &s : EDsource) s.clear();
    saved_set = b;
    // The old entries hold caverns of the previous set, and undoing one would put it into the new
    // set.
    ed_forget_history();
    return "";
}

// cave is used as an index just as it comes, so the caller must keep it within 0..19.
std::string ed_open_cave(const std::string &path, int cave) {
    bool ok = false;
    std::string text = assetc::read_text(path, ok);
    if (!ok) return "cannot open " + path;
    try {
        // If this throws, loadgame_record is not reached, and the tables, EDsource and the history
        // stay as they were.
        assetc::Bytes rec = assetc::compile_cave(text, path);
        loadgame_record(cave, rec.data());
    } catch (const assetc::AssetError &e) {
        return e.what();
    }
    EDsource[cave] = path;
    saved_set = ed_set_bytes();
    ed_forget_history();
    return "";
}

std::string ed_save_set(const std::string &path) {
    // Every cavern is checked before the file is touched. Findings with error false do not stop
    // the save.
    for (int c = 0; c < NUM_CAVERNS; ++c)
        for (const EdFinding &f : ed_findings(c))
            if (f.error) return "not saved: " + f.text;
    std::vector<u8> b = ed_set_bytes();
    if (!write_file(path, b.data(), b.size())) return "cannot write " + path;
    // Reached only after a good write, so a failed save does not change what ed_modified reports.
    saved_set = b;
    return "";
}

std::string ed_cave_text(std::string *error) {
    try {
        // Cleared first, because callers tell success from failure by this text. The pointer must
        // not be null.
        error->clear();
        return assetc::write_cave(ed_record(EDcave), "cavern " + std::to_string(EDcave));
    } catch (const assetc::AssetError &e) {
        *error = e.what();
        return "";
    }
}

std::string ed_save_cave(const std::string &path) {
    // error is declared first in this line on purpose: it has to be constructed before
    // ed_cave_text writes to it.
    std::string error, text = ed_cave_text(&error);
    if (!error.empty()) return error;
    if (!write_file(path, text.data(), text.size())) return "cannot write " + path;
    EDsource[EDcave] = path;
    return "";
}

// ---- editing -------------------------------------------------------------------

void ed_set_cell(int col, int row, int code) {
    // Refused calls return before an Edit is made. Codes stop at 6, so a belt cell (7) cannot be
    // written here.
    if (col < 0 || col > 31 || row < 0 || row > 15 || code < 0 || code > 6) return;
    u8 &cell = map[EDcave][row * 32 + col];
    if (cell == 7) return;   // the belt is changed as a whole, with ed_set_conveyor
    Edit e("set cell");
    cell = static_cast<u8>(code);
}

void ed_paint_line(int col0, int row0, int col1, int row1, int code) {
    Edit e("paint");
    // The longer of the two distances gives the number of steps, so the line has no gaps.
    const int n = std::max(std::abs(col1 - col0), std::abs(row1 - row0));
    for (int i = 0; i <= n; ++i) {
        // Division drops the fraction: from (0,0) to (4,2), n is 4 and the rows for i = 0..4 are
        // 0, 0, 1, 1, 2. When n is 0 both ends are the same cell, and the test avoids dividing by
        // zero.
        const int col = n ? col0 + (col1 - col0) * i / n : col0, row = n ? row0 + (row1 - row0) * i / n : row0;
        // Cells off the map are skipped, not clamped, so a line that leaves the map keeps its
        // slope and does not smear along the edge.
        if (col < 0 || col > 31 || row < 0 || row > 15 || code < 0 || code > 6) continue;
        u8 &cell = map[EDcave][row * 32 + col];
        if (cell != 7) cell = static_cast<u8>(code);
    }
}

void ed_set_start(int x, int y) {
    Edit e("move the miner");
    // The map is 32 by 16 cells of 8 pixels, 256 by 128. Limits of 240 and 112 keep a 16-pixel
    // square inside it.
    POBBYsx[EDcave] = static_cast<u16>(clamp(x, 0, 240));
    POBBYsy[EDcave] = static_cast<u16>(clamp(y, 0, 112));
}

void ed_set_facing(int left) {
    Edit e("turn the miner");
    POBBYsd[EDcave] = left ? 1 : 0;
}

bool ed_add_key(int x, int y) {
    // A key slot is free when its x is NONE16. The Edit is made only once a slot is found, and its
    // destructor records the key on return.
    for (int k = 0; k < 5; ++k)
        if (KEYx[EDcave][k] == NONE16) {
            Edit e("add key");
            // 248 and 120 leave room for one 8-pixel cell inside the map.
            KEYx[EDcave][k] = static_cast<u16>(clamp(x, 0, 248));
            KEYy[EDcave][k] = static_cast<u16>(clamp(y, 0, 120));
            KEYs[EDcave][k] = 1;
            return true;
        }
    return false;
}

void ed_move_key(int k, int x, int y) {
    if (k < 0 || k > 4 || KEYx[EDcave][k] == NONE16) return;
    Edit e("move key");
    KEYx[EDcave][k] = static_cast<u16>(clamp(x, 0, 248));
    KEYy[EDcave][k] = static_cast<u16>(clamp(y, 0, 120));
}

void ed_remove_key(int k) {
    if (k < 0 || k > 4 || KEYx[EDcave][k] == NONE16) return;
    Edit e("remove key");
    u16 *xs = KEYx[EDcave], *ys = KEYy[EDcave];
    u8 *ss = KEYs[EDcave];
    // Removing key 1 of four copies slots 2, 3 and 4 down by one. Slot 4 is emptied afterwards, so
    // used slots stay together at the front.
    for (int i = k; i < 4; ++i) xs[i] = xs[i + 1], ys[i] = ys[i + 1], ss[i] = ss[i + 1];
    xs[4] = ys[4] = NONE16;
    ss[4] = 0;
}

bool ed_add_switch(int x, int y) {
    // For switches the mark of a free slot is a state of 0, not a position of NONE16 as with keys.
    for (int k = 0; k < 2; ++k)
        if (SWITCHs[EDcave][k] == 0) {
            Edit e("add switch");
            SWITCHx[EDcave][k] = static_cast<u16>(clamp(x, 0, 248));
            SWITCHy[EDcave][k] = static_cast<u16>(clamp(y, 0, 120));
            SWITCHs[EDcave][k] = 1;
            return true;
        }
    return false;
}

void ed_move_switch(int k, int x, int y) {
    if (k < 0 || k > 1 || SWITCHs[EDcave][k] == 0) return;
    Edit e("move switch");
    SWITCHx[EDcave][k] = static_cast<u16>(clamp(x, 0, 248));
    SWITCHy[EDcave][k] = static_cast<u16>(clamp(y, 0, 120));
}

void ed_remove_switch(int k) {
    if (k < 0 || k > 1 || SWITCHs[EDcave][k] == 0) return;
    Edit e("remove switch");
    // Slot 1 moves down even when it is empty, which then empties slot 0 too.
    if (k == 0) {
        SWITCHx[EDcave][0] = SWITCHx[EDcave][1];
        SWITCHy[EDcave][0] = SWITCHy[EDcave][1];
        SWITCHs[EDcave][0] = SWITCHs[EDcave][1];
    }
    SWITCHx[EDcave][1] = SWITCHy[EDcave][1] = NONE16;
    SWITCHs[EDcave][1] = 0;
}

void ed_set_exit(int x, int y) {
    Edit e("move the exit");
    EXITx[EDcave] = static_cast<u16>(clamp(x, 0, 240));
    EXITy[EDcave] = static_cast<u16>(clamp(y, 0, 112));
}

// The position matters only when a belt is placed; a len of 0 or less passes the check and removes
// the belt wherever it is.
void ed_set_conveyor(int col, int row, int len, int dir) {
    if (len > 0 && (row < 1 || row > 15 || col < 0 || col > 31)) return;   // row 0 means "no belt"
    Edit e(len > 0 ? "place the conveyor" : "remove the conveyor");
    u8 *m = map[EDcave];
    // A cavern has one belt, so the old cells become background before the new ones are drawn. In
    // the other order this loop would wipe the new belt as well.
    for (int i = 0; i < 512; ++i)
        if (m[i] == 7) m[i] = 0;
    if (len <= 0) {
        CONVx[EDcave] = CONVy[EDcave] = 0;
        CONVl[EDcave] = 0;
        return;
    }
    // Cut at the right edge, or the belt would run on into the next row: col 30 with len 5 gives 2
    // cells.
    len = std::min(len, 32 - col);
    for (int i = 0; i < len; ++i) m[row * 32 + col + i] = 7;
    CONVx[EDcave] = static_cast<u16>(col * 8);
    CONVy[EDcave] = static_cast<u16>(row * 8);
    CONVl[EDcave] = static_cast<u8>(len);
    CONVd[EDcave] = dir ? 1 : 0;
}

bool ed_add_guardian(char kind, int x, int y) {
    const int c = EDcave;
    // Any kind other than 'h' is handled as a rising guardian, here and in the other guardian
    // operations.
    const bool h = kind == 'h';
    u16 *xs = h ? HROBOx[c] : VROBOx[c];
    for (int k = 0; k < 4; ++k) {
        if (xs[k] != NONE16) continue;
        Edit e(h ? "add a walking guardian" : "add a rising guardian");
        if (h) {
            // The patrol runs from x to x + 24, so 208 puts its end at 232 at most, inside the
            // limit of 234 that ed_set_patrol keeps.
            x = clamp(x, 8, 208);
            HROBOink[c][k] = 7, HROBOpaper[c][k] = 0;
            HROBOx[c][k] = static_cast<u16>(x), HROBOy[c][k] = static_cast<u16>(clamp(y, 0, 112));
            HROBOmin[c][k] = static_cast<u16>(x), HROBOmax[c][k] = static_cast<u16>(x + 24);
            HROBOd[c][k] = 0, HROBOs[c][k] = 0, HROBOgfx[c][k] = 0, HROBOflip[c][k] = 4, HROBOanim[c][k] = 6;
        } else {
            // With 32 pixels of patrol below it, 80 puts the lower end exactly at the limit of
            // 112.
            y = clamp(y, 0, 80);
            VROBOink[c][k] = 7, VROBOpaper[c][k] = 0;
            VROBOx[c][k] = static_cast<u16>(clamp(x, 0, 240)), VROBOy[c][k] = static_cast<u16>(y);
            VROBOmin[c][k] = static_cast<u16>(y), VROBOmax[c][k] = static_cast<u16>(y + 32);
            VROBOd[c][k] = 0, VROBOs[c][k] = 1, VROBOgfx[c][k] = 0, VROBOanim[c][k] = 0;
        }
        return true;
    }
    return false;
}

void ed_move_guardian(char kind, int k, int x, int y) {
    const int c = EDcave;
    if (k < 0 || k > 3) return;
    const bool h = kind == 'h';
    if ((h ? HROBOx[c][k] : VROBOx[c][k]) == NONE16) return;
    Edit e("move guardian");
    if (h) {
        // The patrol goes along, as far as the cavern allows.
        const int dx = clamp(x, 0, 240) - HROBOx[c][k];
        const int lo = HROBOmin[c][k] + dx, hi = HROBOmax[c][k] + dx;
        // Pushes the whole patrol back inside 2..234 without changing its length. With x 100 and
        // patrol 90..220, a move to x 130 gives dx 30 and 120..250; shift is -16, so the patrol
        // becomes 104..234 and x becomes 114.
        const int shift = lo < 2 ? 2 - lo : hi > 234 ? 234 - hi : 0;
        HROBOmin[c][k] = static_cast<u16>(lo + shift), HROBOmax[c][k] = static_cast<u16>(hi + shift);
        HROBOx[c][k] = static_cast<u16>(HROBOx[c][k] + dx + shift);
        HROBOy[c][k] = static_cast<u16>(clamp(y, 0, 112));
    } else {
        // The same method in y, with limits 0 and 112; x has no patrol here and is just clamped.
        const int dy = clamp(y, 0, 112) - VROBOy[c][k];
        const int lo = VROBOmin[c][k] + dy, hi = VROBOmax[c][k] + dy;
        const int shift = lo < 0 ? -lo : hi > 112 ? 112 - hi : 0;
        VROBOmin[c][k] = static_cast<u16>(lo + shift), VROBOmax[c][k] = static_cast<u16>(hi + shift);
        VROBOy[c][k] = static_cast<u16>(VROBOy[c][k] + dy + shift);
        VROBOx[c][k] = static_cast<u16>(clamp(x, 0, 240));
    }
}

void ed_set_patrol(char kind, int k, int lo, int hi) {
    const int c = EDcave;
    if (k < 0 || k > 3) return;
    const bool h = kind == 'h';
    if ((h ? HROBOx[c][k] : VROBOx[c][k]) == NONE16) return;
    if (lo > hi) std::swap(lo, hi);
    Edit e("set patrol");
    if (h) {
        // lo is clamped first because it is the lower limit for hi. A call with 250 and 240 ends
        // as 234..234.
        lo = clamp(lo, 2, 234), hi = clamp(hi, lo, 234);
        HROBOmin[c][k] = static_cast<u16>(lo), HROBOmax[c][k] = static_cast<u16>(hi);
        // Brings the guardian inside its new patrol if the change left it outside.
        HROBOx[c][k] = static_cast<u16>(clamp(HROBOx[c][k], lo, hi));
    } else {
        lo = clamp(lo, 0, 112), hi = clamp(hi, lo, 112);
        VROBOmin[c][k] = static_cast<u16>(lo), VROBOmax[c][k] = static_cast<u16>(hi);
        VROBOy[c][k] = static_cast<u16>(clamp(VROBOy[c][k], lo, hi));
    }
}

void ed_remove_guardian(char kind, int k) {
    const int c = EDcave;
    if (k < 0 || k > 3) return;
    const bool h = kind == 'h';
    if ((h ? HROBOx[c][k] : VROBOx[c][k]) == NONE16) return;
    Edit e("remove guardian");
    // The later ones close up, so the used slots stay the first ones.
    for (int i = k; i < 4; ++i) {
        const int j = i + 1;
        // Slot 3 has no follower in this cavern: index 4 would be the next cavern's first
        // guardian, so the slot gets the empty values instead.
        const bool last = j == 4;
        if (h) {
            HROBOink[c][i] = last ? 0 : HROBOink[c][j], HROBOpaper[c][i] = last ? 0 : HROBOpaper[c][j];
            HROBOx[c][i] = last ? NONE16 : HROBOx[c][j], HROBOy[c][i] = last ? NONE16 : HROBOy[c][j];
            HROBOmin[c][i] = last ? 0 : HROBOmin[c][j], HROBOmax[c][i] = last ? 0 : HROBOmax[c][j];
            HROBOd[c][i] = last ? 0 : HROBOd[c][j], HROBOs[c][i] = last ? 0 : HROBOs[c][j];
            HROBOgfx[c][i] = last ? 0 : HROBOgfx[c][j], HROBOflip[c][i] = last ? 0 : HROBOflip[c][j];
            HROBOanim[c][i] = last ? 0 : HROBOanim[c][j];
        } else {
            VROBOink[c][i] = last ? 0 : VROBOink[c][j], VROBOpaper[c][i] = last ? 0 : VROBOpaper[c][j];
            VROBOx[c][i] = last ? NONE16 : VROBOx[c][j], VROBOy[c][i] = last ? NONE16 : VROBOy[c][j];
            VROBOmin[c][i] = last ? 0 : VROBOmin[c][j], VROBOmax[c][i] = last ? 0 : VROBOmax[c][j];
            VROBOd[c][i] = last ? 0 : VROBOd[c][j], VROBOs[c][i] = last ? 0 : VROBOs[c][j];
            VROBOgfx[c][i] = last ? 0 : VROBOgfx[c][j], VROBOanim[c][i] = last ? 0 : VROBOanim[c][j];
        }
    }
}

void ed_set_name(const std::string &name) {
    // Works on bytes: the name is cut at 32 of them, and a character stored as several non-ASCII
    // bytes becomes several question marks.
    std::string s = name.substr(0, 32);
    for (char &ch : s)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
    std::string plate(32, ' ');
    // An odd remainder goes to the right: a five-letter name starts at (32 - 5) / 2 = 13 and has
    // 14 spaces after it.
    plate.replace((32 - s.size()) / 2, s.size(), s);
    Edit e("rename");
    for (int i = 0; i < 32; ++i) title[EDcave][i] = static_cast<u8>(plate[i]);
}

void ed_clear_cavern() {
    const int c = EDcave;
    // ed_remove_guardian makes Edits of its own below; this one is further out, so the clearing
    // stays a single change.
    Edit e("clear the cavern");
    u8 *m = map[c];
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 32; ++col)
            m[row * 32 + col] = (row == 0 || row == 15 || col == 0 || col == 31) ? 3 : 0;
    // 104 plus 16 pixels is 120, the top of row 15, so the miner starts on the floor. The exit at
    // y 104 and the key at y 112 end at the same height.
    POBBYsx[c] = 16, POBBYsy[c] = 104, POBBYsd[c] = 0;
    CONVx[c] = CONVy[c] = 0, CONVl[c] = 0, CONVd[c] = 0;
    for (int k = 0; k < 5; ++k) KEYx[c][k] = KEYy[c][k] = NONE16, KEYs[c][k] = 0;
    KEYx[c][0] = 128, KEYy[c][0] = 112, KEYs[c][0] = 1;
    for (int k = 0; k < 2; ++k) SWITCHx[c][k] = SWITCHy[c][k] = NONE16, SWITCHs[c][k] = 0;
    EXITx[c] = 224, EXITy[c] = 104;
    // Removing slot 0 moves the later ones down, so asking for slot 0 again and again empties both
    // kinds. This relies on used slots being the first ones.
    while (HROBOx[c][0] != NONE16 || VROBOx[c][0] != NONE16) {
        if (HROBOx[c][0] != NONE16) ed_remove_guardian('h', 0);
        if (VROBOx[c][0] != NONE16) ed_remove_guardian('v', 0);
    }
}

void ed_move_cavern(int to) {
    const int from = EDcave;
    // Refused during a group: its Edit watches one cavern and would record the exchange a second
    // time when it ends.
    if (to < 0 || to >= NUM_CAVERNS || to == from || !groups.empty()) return;
    const Record a = ed_record(from), b = ed_record(to);
    loadgame_record(from, b.data());
    loadgame_record(to, a.data());
    std::swap(EDsource[from], EDsource[to]);
    // Pushed by hand because an Edit covers only one cavern. cave is the old number and other the
    // new one, which is how ed_redo knows where to follow.
    undo_stack.push_back({from, a, b, "move the cavern", to, b, a});
    redo_stack.clear();
    EDcave = to;
}

// ---- properties -----------------------------------------------------------------

std::vector<EdProp> ed_props() {
    std::vector<EdProp> out;
    // Names that find_slot does not know are dropped quietly, so the loops below can offer every
    // combination, such as "v0.flip" or an empty guardian, and only real ones are listed.
    auto add = [&](const std::string &n) {
        Slot s;
        if (find_slot(n, s)) out.push_back({n, s.lo, s.hi});
    };
    for (const char *n : {"air", "border", "background.paper", "keygfx", "exit.gfx", "start.face"}) add(n);
    for (const char *b : {"floor", "floor2", "wall", "crumble", "deadly1", "deadly2", "conveyor"})
        for (const char *f : {".ink", ".paper", ".gfx"}) add(std::string(b) + f);
    add("conveyor.dir");
    for (char kind : {'h', 'v'})
        for (int k = 0; k < 4; ++k)
            for (const char *f : {"ink", "paper", "dir", "speed", "gfx", "flip", "anim"})
                add(std::string(1, kind) + char('0' + k) + "." + f);
    return out;
}

int ed_get(const std::string &name) {
    Slot s;
    // The entries are unsigned, so -1 cannot be mistaken for a stored value.
    if (!find_slot(name, s)) return -1;
    return s.b ? *s.b : *s.w;
}

bool ed_set(const std::string &name, int value) {
    Slot s;
    // A value out of range is refused, not clamped, and leaves no trace in the history.
    if (!find_slot(name, s) || value < s.lo || value > s.hi) return false;
    Edit e("set a value");
    if (s.b) *s.b = static_cast<u8>(value);
    else *s.w = static_cast<u16>(value);
    return true;
}

// ---- undo -------------------------------------------------------------------------

void ed_group_begin(const char *what) { groups.push_back(new Edit(what)); }

// A call without an open group does nothing. Groups may nest, and only the end of the outermost
// one records a change.
void ed_group_end() {
    if (groups.empty()) return;
    delete groups.back();
    groups.pop_back();
}

bool ed_undo() {
    if (undo_stack.empty()) return false;
    // Copied before pop_back, which destroys the element on the stack.
    Change ch = undo_stack.back();
    undo_stack.pop_back();
    loadgame_record(ch.cave, ch.before.data());
    if (ch.other >= 0) loadgame_record(ch.other, ch.other_before.data());
    // Shows the cavern that was changed; for a move that is its old number.
    EDcave = ch.cave;
    redo_stack.push_back(ch);
    return true;
}

bool ed_redo() {
    if (redo_stack.empty()) return false;
    Change ch = redo_stack.back();
    redo_stack.pop_back();
    loadgame_record(ch.cave, ch.after.data());
    if (ch.other >= 0) loadgame_record(ch.other, ch.other_after.data());
    // After a moved cavern is moved again, the editor follows it to the new number, as
    // ed_move_cavern does.
    EDcave = ch.other >= 0 ? ch.other : ch.cave;
    // Pushed directly, without an Edit, so the remaining redo entries are kept.
    undo_stack.push_back(ch);
    return true;
}

void ed_forget_history() {
    undo_stack.clear();
    redo_stack.clear();
}

std::string ed_last_change() { return undo_stack.empty() ? "" : undo_stack.back().what; }

// Compares the contents of the whole set, not the history, so undoing back to the saved state
// reads as unmodified.
bool ed_modified() { return ed_set_bytes() != saved_set; }
