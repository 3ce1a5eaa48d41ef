// SPDX-License-Identifier: GPL-3.0-or-later
// The cavern editor's document: the twenty caverns of a level set, held in
// the game's own level tables, with every change undoable. The cavern being
// edited is EDcave; every operation acts on it.
#pragma once
#include <string>
#include <vector>
#include "data/types.h"

extern int EDcave;              // 0..19
// Where each cavern came from ("" for the base set), for "save" again.
extern std::string EDsource[20];

// ---- the document ----------------------------------------------------------
// A level-set file into the tables; the error text, or "" when it is open.
std::string ed_open_set(const std::string &path);
// A cavern source into cavern `cave` of the set already open.
std::string ed_open_cave(const std::string &path, int cave);
// The whole set; refused (with the reason) while a cavern has an error.
std::string ed_save_set(const std::string &path);
// The edited cavern as source in the format of the caverns under assets/.
std::string ed_save_cave(const std::string &path);
// The set or the cavern's source as bytes, without a file.
std::vector<u8> ed_set_bytes();
std::string ed_cave_text(std::string *error);
// The record of a cavern as the tables hold it now.
std::vector<u8> ed_record(int cave);

// ---- editing: each call is one change, undone by one ed_undo -----------------
// Cell codes 0 background, 1 floor, 2 second floor, 3 wall, 4 crumbling
// floor, 5 and 6 deadly; the conveyor's cells come from ed_set_conveyor.
void ed_set_cell(int col, int row, int code);
// A straight line of cells from one to the other, as a drag paints it.
void ed_paint_line(int col0, int row0, int col1, int row1, int code);
void ed_set_start(int x, int y);
void ed_set_facing(int left);
// Keys: a new one in the first free slot (false when all five are used),
// moved, or taken away (the later ones close up).
bool ed_add_key(int x, int y);
void ed_move_key(int k, int x, int y);
void ed_remove_key(int k);
bool ed_add_switch(int x, int y);
void ed_move_switch(int k, int x, int y);
void ed_remove_switch(int k);
void ed_set_exit(int x, int y);
// The belt from cell (col, row), len cells long (0 takes it away), running
// right when dir is 1; the map's conveyor cells follow.
void ed_set_conveyor(int col, int row, int len, int dir);
// Guardians: kind 'h' (walks between min and max in x) or 'v' (min and max
// in y). A new one stands at (x, y) with a short patrol; false when the
// kind's four are in use.
bool ed_add_guardian(char kind, int x, int y);
void ed_move_guardian(char kind, int k, int x, int y);
void ed_set_patrol(char kind, int k, int lo, int hi);
void ed_remove_guardian(char kind, int k);
// The name plate: up to 32 characters, centred as the caverns are.
void ed_set_name(const std::string &name);
// The cavern moves to number `to` (and the one there to its place), taking
// on that number's kind; the editor follows it.
void ed_move_cavern(int to);
// A blank cavern: walls round the edge, a floor, the miner, one key, the exit.
void ed_clear_cavern();

// A numbered property of the cavern (air, border, colour banks, graphics)
// or of one guardian ("h0.speed"), with the range the source allows.
struct EdProp {
    std::string name;
    int lo, hi;
};
std::vector<EdProp> ed_props();
int ed_get(const std::string &name);     // -1 for an unknown name
bool ed_set(const std::string &name, int value);   // false when unknown or out of range

// ---- undo -----------------------------------------------------------------
// Everything between these two is one change: a drag of the mouse that
// paints a run of cells or moves a guardian is undone at once.
void ed_group_begin(const char *what);
void ed_group_end();
bool ed_undo();
bool ed_redo();
void ed_forget_history();
// What the last change was ("set cell", "move key"), for the status line.
std::string ed_last_change();
// True when the set differs from what was last opened or saved.
bool ed_modified();

// ---- what the validator says, live ----------------------------------------------
struct EdFinding {
    bool error;
    std::string text;
    int col, row;           // the cell it is about, or -1
};
std::vector<EdFinding> ed_findings(int cave);
bool ed_has_error(int cave);

// ---- the special caverns ------------------------------------------------------------
// What a cavern's number makes of it, and the places its hazard holds fixed.
struct EdFixed {
    int x, y, w, h;          // pixels of the cavern
    std::string what;
};
const char *ed_kind_name(int cave);
std::vector<EdFixed> ed_fixed_places(int cave);
