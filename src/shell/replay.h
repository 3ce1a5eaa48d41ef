// SPDX-License-Identifier: GPL-3.0-or-later
// Recording and playback of the key states of every retrace.
//
// A replay is a text file a person can read and edit:
//   grottan-replay 1          format version (optional in key scripts)
//   levels 9c1d02e7           FNV-1a of the level-set file it was made with
//   speed 2                   settings the run started with (each optional)
//   # a comment; blank lines are ignored
//   0 +ENTER                  at retrace 0 ENTER goes down
//   41 -ENTER +O              at retrace 41 ENTER goes up and O down
//   41.3 -O                   the fourth key sample taken at retrace 41
//   f12 +SPACE                at frame of play 12 of the current cavern
// docs/replays.md describes the format in full.
#pragma once
#include <string>
#include <vector>
#include <cstdint>
#include "data/types.h"

typedef uint64_t u64;

static const int REPLAY_VERSION = 1;

struct ReplayEvent {
    bool by_frame;   // at frame of play `at` instead of retrace `at`
    u32 at;          // retrace number or frame of play
    u64 sample;      // key samples taken earlier at the same retrace
    int key;         // GRK_*
    bool down;
};

struct ReplaySettings {
    // -1 where the replay does not name the setting.
    long speed = -1, melody = -1, option = -1, hiscore = -1, lives = -1;
};

struct ReplayScript {
    int version = 0;          // 0 when the header line is missing
    bool has_levels = false;
    u32 levels = 0;
    ReplaySettings settings;
    // Retrace events sorted by (at, sample), keeping the file's order among
    // events of the same moment; then the frame events in the file's order.
    std::vector<ReplayEvent> events;
};

// Parses replay text. On an error returns false and sets `err` to
// "line N: what is wrong".
bool replay_parse(const std::string &text, ReplayScript &out, std::string &err);

// Checksum of the level-set file named by dataname (FNV-1a, 32 bits); 0 when
// it cannot be read.
u32 replay_level_checksum();

// "--record FILE": the file is created at the first key sample, when the
// level set and the settings are loaded, and written as keys change.
void replay_record_to(const char *path);
// "--play FILE": reads and parses the file now; false (with the reason
// printed on stderr) when it cannot. From the first key sample on the game
// sees the file's key states instead of the keyboard, except F10.
bool replay_play_from(const char *path);
// Playback of a script already in memory.
void replay_play_script(const ReplayScript &s);
// No recording and no playback; a file being written is closed.
void replay_clear();
// After a playback, the settings the player started with back in place of
// the replay's (the quit writes them); nothing to do without a playback.
void replay_restore_player_settings();
// True while playback still has a change for a later key sample of the
// retrace now running (a paused game waits for such changes without any
// retrace passing).
bool replay_due_this_retrace();

// Called at the end of every key sample, after playback has set gr_keys
// (nullptr for none). The headless runner watches the game through it.
void replay_set_sample_hook(void (*hook)());
