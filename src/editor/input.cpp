// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse and the keys of the editor: tools on the map, values in the
// panel, and the commands.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "data/levels.h"
#include "editor/document.h"
#include "editor/window.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/pointer.h"

// Turns mouse buttons and typed keys into edits of cavern EDcave. Each call of ed_handle_input
// compares the buttons with those of the call before: a new press goes to press_map or
// press_panel, a held one to move_map, and the release ends the drag. A press that starts a drag
// also opens an edit group, and the release closes it, so one gesture makes one group. Typed keys
// go afterwards to command, which either feeds the name being typed or runs a command. The
// selection, the cursor and the status line are globals that the drawing code reads as well.
const EdTool ed_tools[] = {
    {'0', "BACKGROUND", 0}, {'1', "FLOOR", 1}, {'2', "SECOND FLOOR", 2}, {'3', "WALL", 3},
    {'4', "CRUMBLING FLOOR", 4}, {'5', "DEADLY BLOCK", 5}, {'6', "SECOND DEADLY BLOCK", 6},
    {'c', "CONVEYOR: DRAG ITS LENGTH", -1}, {'m', "MINER'S START (RIGHT: TURN)", -1},
    {'k', "KEYS (RIGHT: REMOVE)", -1}, {'e', "EXIT", -1}, {'s', "SWITCHES (RIGHT: REMOVE)", -1},
    {'h', "WALKING GUARDIANS", -1}, {'v', "RISING GUARDIANS", -1},
};
const int ed_tool_count = sizeof ed_tools / sizeof ed_tools[0];

int EDtool = 3;
// An index into ed_props(). The arrow keys move it without a bound, so users of it check or clamp
// it first.
int EDprop = 0;
// The kind selected: 'k', 's', 'h' or 'v', or 0 for nothing. EDsel is the slot within that kind
// and means something only while this is not 0.
char EDselkind = 0;
int EDsel = 0;
// Both are -1 while the pointer is off the map.
int EDhover_col = -1, EDhover_row = -1;
std::string EDstatus = "P PLAYS, R FINDS A ROUTE, CTRL+S SAVES";
std::string EDtyping;
bool EDnaming = false;

namespace {

// What a held button is doing.
enum Drag { NONE, PAINT, BELT, START, EXIT, KEY, SWITCH, GUARD, GUARD_LO, GUARD_HI };
// Anything but NONE means that an edit group is open, so a path that leaves this at NONE must not
// leave a group open behind it.
Drag drag = NONE;
// The last cell handled, from which the next step of the drag goes on. For a conveyor it stays at
// the cell first pressed.
int drag_col = 0, drag_row = 0, drag_code = 0;
// A key, switch or guardian dragged goes by whole cells from where it was.
int press_col = 0, press_row = 0, held_x = 0, held_y = 0;
int last_buttons = 0;
bool quit_asked = false;

// The right and bottom edges are outside: a box at 8 with width 8 takes pixels 8 to 15.
bool inside(int px, int py, int x, int y, int w, int h) { return px >= x && px < x + w && py >= y && py < y + h; }

// The property list's cursor on the first value of a guardian.
void point_props_at(char kind, int k) {
    // Values are found by name: kind 'h' and slot 2 look for "h2.speed". With no such name the
    // cursor stays where it was.
    const std::vector<EdProp> props = ed_props();
    const std::string want = std::string(1, kind) + char('0' + k) + ".speed";
    for (size_t i = 0; i < props.size(); ++i)
        if (props[i].name == want) EDprop = static_cast<int>(i);
}

int key_at(int px, int py) {
    for (int k = 0; k < 5; ++k)
        if (KEYx[EDcave][k] != NONE16 && inside(px, py, KEYx[EDcave][k], KEYy[EDcave][k], 8, 8)) return k;
    return -1;
}

int switch_at(int px, int py) {
    for (int k = 0; k < 2; ++k)
        if (SWITCHs[EDcave][k] && inside(px, py, SWITCHx[EDcave][k], SWITCHy[EDcave][k], 8, 8)) return k;
    return -1;
}

// A guardian under (px, py), or the end of its patrol (part -1 low, 1 high).
int guardian_at(char kind, int px, int py, int *part) {
    // The ends of the patrol are tried before the body. Each is a zone of 5 by 7 pixels around the
    // small handle drawn there, 17 pixels from the guardian's top or left edge. The body is tested
    // at x & 0xF8, so one at x 123 is hit from 120 to 135. *part is written only on a hit.
    const int c = EDcave;
    for (int k = 0; k < 4; ++k) {
        if (kind == 'h' && HROBOx[c][k] != NONE16) {
            const int y = HROBOy[c][k] + 17;
            if (inside(px, py, HROBOmin[c][k] - 2, y - 3, 5, 7)) return *part = -1, k;
            if (inside(px, py, HROBOmax[c][k] + 13, y - 3, 5, 7)) return *part = 1, k;
            if (inside(px, py, HROBOx[c][k] & 0xF8, HROBOy[c][k], 16, 16)) return *part = 0, k;
        }
        if (kind == 'v' && VROBOx[c][k] != NONE16) {
            const int x = VROBOx[c][k] + 17;
            if (inside(px, py, x - 3, VROBOmin[c][k] - 2, 7, 5)) return *part = -1, k;
            if (inside(px, py, x - 3, VROBOmax[c][k] + 13, 7, 5)) return *part = 1, k;
            if (inside(px, py, VROBOx[c][k] & 0xF8, VROBOy[c][k], 16, 16)) return *part = 0, k;
        }
    }
    return -1;
}

// A press of the left (or right) button at cavern pixel (px, py).
void press_map(int px, int py, bool right) {
    const int col = px / 8, row = py / 8, c = EDcave;
    const EdTool &t = ed_tools[EDtool];
    drag_col = press_col = col, drag_row = press_row = row;
    // A tool with a cell code of 0 or more paints that code, and the right button paints
    // background instead. Tools with -1 are told apart by their key below.
    if (t.cell >= 0) {
        drag = PAINT;
        drag_code = right ? 0 : t.cell;
        ed_group_begin("paint");
        ed_set_cell(col, row, drag_code);
        return;
    }
    switch (t.key) {
    case 'c':
        // The right button acts at once and returns with drag still NONE, so no group is opened
        // for it.
        if (right) { ed_set_conveyor(0, 0, 0, 0); return; }
        drag = BELT;
        ed_group_begin("place the conveyor");
        ed_set_conveyor(col, row, 1, CONVd[c]);
        return;
    case 'm':
        if (right) { ed_set_facing(!POBBYsd[c]); return; }
        drag = START;
        ed_group_begin("move the miner");
        // The place set is one row above the cell pressed: a press in row 13 gives y 96. The exit
        // and new guardians are placed in the same way.
        ed_set_start(col * 8, (row - 1) * 8);
        return;
    case 'e':
        drag = EXIT;
        ed_group_begin("move the exit");
        ed_set_exit(col * 8, (row - 1) * 8);
        return;
    case 'k': {
        int k = key_at(px, py);
        if (right) { if (k >= 0) ed_remove_key(k); EDselkind = 0; return; }
        ed_group_begin("key");
        // The add tells only whether it worked, so the new key's slot is found by looking under
        // the pointer again.
        if (k < 0 && ed_add_key(col * 8, row * 8)) k = key_at(px, py);
        // The group was opened before the add was tried. It has to be closed here, since no drag
        // starts whose release would do it.
        if (k < 0) { ed_group_end(); EDstatus = "A CAVERN HOLDS FIVE KEYS AT MOST"; return; }
        EDselkind = 'k', EDsel = k, drag = KEY;
        // The place at the press is kept, and move_map works from it and not from the place of the
        // last step.
        held_x = KEYx[c][k], held_y = KEYy[c][k];
        return;
    }
    case 's': {
        int k = switch_at(px, py);
        if (right) { if (k >= 0) ed_remove_switch(k); EDselkind = 0; return; }
        ed_group_begin("switch");
        if (k < 0 && ed_add_switch(col * 8, row * 8)) k = switch_at(px, py);
        if (k < 0) { ed_group_end(); EDstatus = "A CAVERN HOLDS TWO SWITCHES AT MOST"; return; }
        EDselkind = 's', EDsel = k, drag = SWITCH;
        held_x = SWITCHx[c][k], held_y = SWITCHy[c][k];
        return;
    }
    case 'h': case 'v': {
        const char kind = static_cast<char>(t.key);
        int part = 0, k = guardian_at(kind, px, py, &part);
        if (right) { if (k >= 0) ed_remove_guardian(kind, k); EDselkind = 0; return; }
        ed_group_begin("guardian");
        if (k < 0) {
            // A new one goes into the first free slot.
            const u16 *xs = kind == 'h' ? HROBOx[c] : VROBOx[c];
            // The slot is looked for before the add, because afterwards it is no longer free. It
            // is used only if the add succeeds.
            int free = 0;
            while (free < 4 && xs[free] != NONE16) ++free;
            if (!ed_add_guardian(kind, col * 8, (row - 1) * 8)) {
                ed_group_end();
                EDstatus = "FOUR OF A KIND AT MOST";
                return;
            }
            k = free, part = 0;
        }
        EDselkind = kind, EDsel = k;
        // The low or high handle drags that end of the patrol, and the body drags the whole
        // guardian. A new guardian has part 0, so it can be dragged on at once.
        drag = part < 0 ? GUARD_LO : part > 0 ? GUARD_HI : GUARD;
        held_x = kind == 'h' ? HROBOx[c][k] : VROBOx[c][k], held_y = kind == 'h' ? HROBOy[c][k] : VROBOy[c][k];
        point_props_at(kind, k);
        return;
    }
    default: return;
    }
}

void move_map(int px, int py) {
    const int col = std::max(0, std::min(31, px / 8)), row = std::max(0, std::min(15, py / 8)), c = EDcave;
    switch (drag) {
    case PAINT:
        // The line runs from the last cell to this one, so a fast pointer that skips cells leaves
        // no gaps.
        if (col != drag_col || row != drag_row) ed_paint_line(drag_col, drag_row, col, row, drag_code);
        break;
    case BELT:
        // A drag from column 5 to column 9 gives a length of 5, and a drag to the left of the
        // start stays at 1. Returning here skips the update at the end, which would move the
        // belt's starting cell.
        ed_set_conveyor(drag_col, drag_row, std::max(1, col - drag_col + 1), CONVd[c]);
        return;
    case START: ed_set_start(col * 8, (row - 1) * 8); break;
    case EXIT: ed_set_exit(col * 8, (row - 1) * 8); break;
    case KEY: case SWITCH: case GUARD: {
        if (col == drag_col && row == drag_row) break;
        // Whole cells are added to the old place, so an offset within a cell is kept: x 44,
        // pressed in column 5 and dragged to column 7, becomes 60.
        const int x = held_x + (col - press_col) * 8, y = held_y + (row - press_row) * 8;
        if (drag == KEY) ed_move_key(EDsel, x, y);
        else if (drag == SWITCH) ed_move_switch(EDsel, x, y);
        else ed_move_guardian(EDselkind, EDsel, x, y);
        break;
    }
    case GUARD_LO: case GUARD_HI: {
        const bool h = EDselkind == 'h';
        const int lo = h ? HROBOmin[c][EDsel] : VROBOmin[c][EDsel], hi = h ? HROBOmax[c][EDsel] : VROBOmax[c][EDsel];
        const int at = h ? px : py;
        // Patrol ends follow the pointer by pixels, and neither end can pass the other.
        if (drag == GUARD_LO) ed_set_patrol(EDselkind, EDsel, std::min(at, hi), hi);
        else ed_set_patrol(EDselkind, EDsel, lo, std::max(at - 15, lo));
        break;
    }
    default: break;
    }
    drag_col = col, drag_row = row;
}

// Clicks in the panels: a tool, or a value (left adds one, right takes one).
void press_panel(int x, int y, bool right) {
    if (x < ED_SIDE_X - 4) return;
    if (y >= ED_TOOLS_Y && y < ED_TOOLS_Y + ED_TOOL_ROW * ed_tool_count) {
        EDtool = (y - ED_TOOLS_Y) / ED_TOOL_ROW;
        return;
    }
    if (y >= ED_PROPS_Y - 1 && y < ED_PROPS_Y + ED_PROP_ROW * ED_PROP_ROWS) {
        const std::vector<EdProp> props = ed_props();
        // The first row shown is worked out as draw_props does it. The two must agree, or a click
        // would land on another value than the one seen.
        const int first =
            std::max(0, std::min(EDprop - ED_PROP_ROWS / 2, static_cast<int>(props.size()) - ED_PROP_ROWS));
        const int i = first + (y - ED_PROPS_Y + 1) / ED_PROP_ROW;
        if (i >= static_cast<int>(props.size())) return;
        // A click on another row only moves the cursor there; a click on the row already chosen
        // changes its value.
        if (i == EDprop) ed_set(props[i].name, ed_get(props[i].name) + (right ? -1 : 1));
        EDprop = i;
    }
}

void step_prop(int by) {
    const std::vector<EdProp> props = ed_props();
    if (EDprop < 0 || EDprop >= static_cast<int>(props.size())) return;
    const EdProp &p = props[EDprop];
    // A step past the range stops at its end: with a top of 100, 95 plus 10 gives 100.
    ed_set(p.name, std::max(p.lo, std::min(p.hi, ed_get(p.name) + by)));
}

// An empty error string means success.
void say(const std::string &error, const std::string &done) { EDstatus = error.empty() ? done : error; }

void save() {
    // A cavern with a source file of its own is saved to that file alone; otherwise the whole set
    // is written.
    if (!EDsource[EDcave].empty()) {
        say(ed_save_cave(EDsource[EDcave]), "SAVED " + EDsource[EDcave]);
        return;
    }
    say(ed_save_set(EDset_path), "SAVED " + EDset_path);
}

void command(int k, bool ctrl, bool shift) {
    // While a name is typed, every key ends here, so letters pick no tools and Ctrl commands do
    // nothing. The name takes printable ASCII, up to 32 characters.
    if (EDnaming) {
        if (k == GRT_ENTER) ed_set_name(EDtyping), EDnaming = false;
        else if (k == GRT_ESC) EDnaming = false;
        else if (k == GRT_BACKSPACE && !EDtyping.empty()) EDtyping.pop_back();
        else if (k >= 32 && k < 127 && EDtyping.size() < 32) EDtyping += static_cast<char>(k);
        return;
    }
    // Any other key takes back the question about leaving, so Esc asks again after it.
    if (k != GRT_ESC) quit_asked = false;
    if (ctrl && (k == GRT_PGUP || k == GRT_PGDN)) {
        // Adding 19 modulo 20 steps back by one without going negative: 0 becomes 19.
        ed_move_cavern((EDcave + (k == GRT_PGUP ? 19 : 1)) % 20);
        EDstatus = std::string("NOW CAVERN ") + std::to_string(EDcave) + ": " + ed_kind_name(EDcave);
        return;
    }
    // This returns before the plain keys are looked at, so Ctrl+S does not also pick the switch
    // tool.
    if (ctrl) {
        if (k == 'z' && !shift) EDstatus = ed_undo() ? "UNDONE" : "NOTHING TO UNDO";
        if (k == 'y' || (k == 'z' && shift)) EDstatus = ed_redo() ? "REDONE" : "NOTHING TO REDO";
        if (k == 's') save();
        if (k == 'n') ed_clear_cavern(), EDstatus = "A BLANK CAVERN (CTRL+Z BRINGS IT BACK)";
        return;
    }
    for (int i = 0; i < ed_tool_count; ++i)
        if (ed_tools[i].key == k) EDtool = i;
    const int step = shift ? 10 : 1;
    switch (k) {
    case 'p': case 'P': ed_play(); break;
    case 'r': case 'R': ed_route_start(); break;
    case 'n': case 'N': {
        EDnaming = true;
        // The title is read as exactly 32 bytes, not up to a terminator. Spaces at both ends are
        // trimmed, and a title of spaces alone gives an empty text.
        std::string t(reinterpret_cast<const char *>(title[EDcave]), 32);
        const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
        EDtyping = a == std::string::npos ? "" : t.substr(a, b - a + 1);
        break;
    }
    case 'f': ed_set_facing(!POBBYsd[EDcave]); break;
    case 'd':
        if (EDselkind == 'h' || EDselkind == 'v') {
            // Gives a name such as "h2.dir", whose value is flipped between 0 and 1.
            const std::string n = std::string(1, EDselkind) + char('0' + EDsel) + ".dir";
            ed_set(n, !ed_get(n));
        } else {
            ed_set("conveyor.dir", !ed_get("conveyor.dir"));
        }
        break;
    // The selection is dropped because its slot number belonged to the cavern just left.
    case GRT_PGUP: EDcave = (EDcave + 19) % 20, EDselkind = 0; break;
    case GRT_PGDN: EDcave = (EDcave + 1) % 20, EDselkind = 0; break;
    case GRT_UP: --EDprop; break;
    case GRT_DOWN: ++EDprop; break;
    case GRT_LEFT: case '-': step_prop(-step); break;
    case GRT_RIGHT: case '+': case '=': step_prop(step); break;
    case GRT_DELETE:
        if (EDselkind == 'k') ed_remove_key(EDsel);
        if (EDselkind == 's') ed_remove_switch(EDsel);
        if (EDselkind == 'h' || EDselkind == 'v') ed_remove_guardian(EDselkind, EDsel);
        EDselkind = 0;
        break;
    // F2 writes this one cavern. Without a source file the name comes from the set's: "set0.lev"
    // and cavern 7 give "set0-7.cave".
    case GRT_F1 + 1: {
        const std::string path = !EDsource[EDcave].empty() ? EDsource[EDcave]
                                                           : EDset_path.substr(0, EDset_path.rfind('.')) + "-" +
                                                                 std::to_string(EDcave) + ".cave";
        say(ed_save_cave(path), "SAVED " + path);
        break;
    }
    case GRT_F1 + 9: gr_quit_request = 1; break;   // F10, as in the game
    case GRT_F1 + 2: say(ed_save_set(EDset_path), "SAVED " + EDset_path); break;
    case GRT_ESC:
        // Esc is ignored during a drag, whose group is still open.
        if (drag != NONE) break;
        if (ed_modified() && !quit_asked) {
            quit_asked = true;
            EDstatus = "NOT SAVED: ESC AGAIN LEAVES ANYWAY";
        } else {
            quit_asked = true;
            gr_quit_request = 1;
        }
        break;
    default: break;
    }
}

}  // namespace

bool ed_handle_input() {
    int mx, my, b;
    gr_mouse_read(&mx, &my, &b);
    const int px = mx - ED_PLAY_X, py = my - ED_PLAY_Y;
    const bool on_map = px >= 0 && px < 256 && py >= 0 && py < 128;
    EDhover_col = on_map ? px / 8 : -1;
    EDhover_row = on_map ? py / 8 : -1;
    // Only buttons that went down since the last call: 3 now and 1 before gives 2, the right
    // button.
    const int pressed = b & ~last_buttons;
    if (drag == NONE && pressed & 3) {
        if (on_map) press_map(px, py, (pressed & 2) != 0);
        else press_panel(mx, my, (pressed & 2) != 0);
    } else if (drag != NONE && (b & 3)) {
        // A drag that leaves the map goes on at its nearest edge pixel.
        move_map(std::max(0, std::min(255, px)), std::max(0, std::min(127, py)));
    }
    if (drag != NONE && !(b & 3)) {
        drag = NONE;
        ed_group_end();
    }
    last_buttons = b;
    int ctrl = 0, shift = 0;
    for (int k; (k = gr_keyb_typed(&ctrl, &shift)) != GRT_NONE;) command(k, ctrl != 0, shift != 0);
    // The window's close button (or a signal) with changes not saved asks
    // once more, as Esc does.
    if (gr_sys_quit_requested() && ed_modified() && !quit_asked) {
        quit_asked = true;
        // Taking the request back makes the return below true, so the editor keeps running.
        gr_quit_request = 0;
        EDstatus = "NOT SAVED: CLOSE AGAIN TO LEAVE ANYWAY";
    }
    return !gr_sys_quit_requested();
}
