// SPDX-License-Identifier: GPL-3.0-or-later
// Between the physical keys and the key snapshot the game reads.
//
// The game reads gr_keys[] through its own fixed table of logical codes
// (keyboard.cpp), which names the keys of the game's own layout: O and P to
// walk, Space to jump, A to G to pause and so on. A player's re-binding does
// not touch that table: each physical key instead feeds the snapshot entry of
// the game key it stands for. So holding the Left arrow after "left = LEFT"
// sets gr_keys[GRK_O], a recorded replay holds the game's own keys and plays
// back the same on any machine, whatever its bindings.
//
// Besides the re-binding, one key sample here also
//  - folds the gamepads in: left, right, jump, start, back and pause,
//  - releases every key when the window has lost the focus and, if a game
//    is being played, holds the pause key until the game has paused,
//  - catches the window's own keys: F11 and Alt+Enter (full screen), F5/F6
//    (music volume) and F7/F8 (effects volume). They never reach the
//    snapshot, so the game's "any key" does not see them either (a volume
//    step does not end a pause or the demo); nor do the Enter of Alt+Enter
//    and an Alt that has no role of its own.
#pragma once
#include <cstdio>
#include <string>
#include "data/types.h"

// The roles the game reads, as the key file names them, each with the game
// keys (GRK_*) it stands for; -1 ends a list.
struct KeyRole {
    const char *name;
    int keys[6];
};
extern const KeyRole kb_roles[];
extern const int kb_role_count;

// Every physical key back to the game's own layout.
void kb_defaults();
// One line of the key file: "role = KEY [KEY ...]", a comment after '#',
// blank lines. The listed keys replace the role's keys (its old keys then
// mean nothing). Returns false, with the reason in `why`, for a line that
// is ignored.
bool kb_parse_line(const char *line, std::string &why);
// Every line of `text`; each ignored line gives one warning line on `warn`
// ("<source>:<line>: <reason>"). Returns the number of ignored lines.
int kb_parse(const char *text, const char *source, std::FILE *warn);
// Reads the key file at `path` if there is one (a missing file is silent).
void kb_load_file(const char *path, std::FILE *warn);
// The game key that physical key `k` feeds (GRK_OTHER: a key with no role).
int kb_target(int k);

// ---- the gamepad -------------------------------------------------------------
// A pad as its controller mapping names it: buttons and axes by their place
// on a common pad, whatever numbers the device gives them.
enum PadButton {
    PADB_SOUTH, PADB_EAST, PADB_WEST, PADB_NORTH,   // A B X Y; cross circle square triangle
    PADB_BACK, PADB_GUIDE, PADB_START,
    PADB_LEFTSTICK, PADB_RIGHTSTICK, PADB_LEFTSHOULDER, PADB_RIGHTSHOULDER,
    PADB_UP, PADB_DOWN, PADB_LEFT, PADB_RIGHT,      // the D-pad
    PADB_COUNT
};
enum PadAxis {
    PADA_LEFTX, PADA_LEFTY, PADA_RIGHTX, PADA_RIGHTY,   // -32768..32767, left and up negative
    PADA_TRIGGERLEFT, PADA_TRIGGERRIGHT,                // 0 at rest .. 32767
    PADA_COUNT
};
struct PadState {
    bool button[PADB_COUNT];
    int axis[PADA_COUNT];
};
// Pads read at once; more than this are not heard.
static const int PAD_MAX = 8;
// The left stick walks only once it leans further than this either way, so
// a worn stick that does not quite centre leaves the miner standing.
static const int PAD_DEAD_ZONE = 10000;

// What a pad can hold: the roles it plays.
//   left, right: the left stick past the dead zone, or the D-pad
//   jump: the south button
//   start: Start (Enter: starts a game, leaves the loading screen, and as a
//          key like any other resumes a pause)
//   back: Back / Select (Esc)
//   pause: the west or north button
// The east button, Guide, the shoulders, the triggers, the stick clicks and
// the right stick play no role, so they are not even "any key".
enum PadRole { PADR_LEFT, PADR_RIGHT, PADR_JUMP, PADR_START, PADR_BACK, PADR_PAUSE, PADR_COUNT };

// No pad: nothing held.
void pad_reset();
// The pads as read now, all of them at once (`count` may be 0). A pad that
// has gone is simply no longer among them, so whatever it held is let go.
void pad_feed(const PadState *pads, int count);
// True while some pad holds the role.
bool pad_holds(int role);

// ---- the focus -----------------------------------------------------------------
// Called by the back end when the window loses or gains the keyboard focus
// (may be called from the library's event thread).
void kb_focus_out();
void kb_focus_in();
bool kb_focused();

// ---- one sample -------------------------------------------------------------------
// Fills gr_keys[] from the back end's physical key states `phys` (GRK_COUNT
// entries) and the pad. Returns true when the focus had been lost since the
// last sample: `phys` has then been cleared and the back end must forget its
// held keys too.
bool kb_sample(u8 *phys);
// Toggles of the full screen asked for by F11 or Alt+Enter since the last
// call (the back end carries them out).
int kb_take_fullscreen_toggles();
