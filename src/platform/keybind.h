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
//  - folds a gamepad's stick or D-pad and first button in as left, right
//    and jump,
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
static const int PAD_MAX_STICKS = 8;
// What the back end reads from the first gamepad: the horizontal axis of
// each stick (d1 left, d2 right; a D-pad is a stick of its own) and the
// first button.
struct PadRaw {
    int sticks;
    bool left[PAD_MAX_STICKS], right[PAD_MAX_STICKS];
    bool button;
};
// No pad: nothing held, every axis taken as at rest.
void pad_reset();
// The pad as read now. An axis that is off centre the first time it is seen
// (an analogue trigger at rest, a stick held while the game starts) counts
// only once it has been seen centred.
void pad_feed(const PadRaw &raw);
bool pad_left();
bool pad_right();
bool pad_jump();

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
