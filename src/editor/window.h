// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's window: the cavern drawn by the game at the top left, the
// tools and the cavern's values down the right, the validator's findings
// underneath. Everything is laid out in the frame buffer's pixels, which
// the window magnifies.
#pragma once
#include <string>

// The frame buffer of the editor, and where the game's play screen lies in it.
static const int ED_W = 448, ED_H = 264;
static const int ED_PLAY_X = 8, ED_PLAY_Y = 8;
static const int ED_SIDE_X = 272;                 // the right-hand panel
static const int ED_TOOLS_Y = 8, ED_TOOL_ROW = 8;
static const int ED_PROPS_Y = 136, ED_PROP_ROW = 7, ED_PROP_ROWS = 17;
static const int ED_STATUS_Y = 204, ED_FIND_Y = 212, ED_FIND_ROW = 7, ED_FIND_ROWS = 7;

// The tools of the palette, in its order.
struct EdTool {
    int key;              // the key that picks it
    const char *name;
    int cell;             // the cell code it paints, or -1
};
extern const EdTool ed_tools[];
extern const int ed_tool_count;

// What the window shows besides the document.
extern int EDtool;                 // index into ed_tools
extern int EDprop;                 // the property under the cursor
extern char EDselkind;             // 'k' key, 's' switch, 'h' / 'v' guardian, 0 none
extern int EDsel;                  // its slot
extern int EDhover_col, EDhover_row;   // the cell under the mouse, or -1
extern std::string EDstatus;       // the message on the status line
extern std::string EDtyping;       // the name being typed, while EDnaming
extern bool EDnaming;

// The whole window drawn into the frame buffer.
void ed_draw();
// Text in the game's small font at display pixel (x, y).
void ed_text(int x, int y, int ink, int paper, const std::string &s);

// One pass of the mouse and the typed keys; false once the editor is to close.
bool ed_handle_input();

// Plays the edited cavern in the game's own frame of play until Esc, a death
// or the exit; the status line says how it ended.
void ed_play();

// The route finder, as a program of its own, run beside the editor.
void ed_route_start();
void ed_route_poll();     // once a pass: picks up its answer
bool ed_route_running();
void ed_route_stop();     // the editor closes: the finder is stopped
// The finder's answer for the cavern on show, while it is as it was asked
// about: its frames, air left and timing window; "" when there is none.
std::string ed_route_answer();

// The files the editor saves to: the set it opened (or one named for it).
extern std::string EDset_path;
extern std::string EDprogram_dir;
