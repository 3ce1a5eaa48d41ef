// SPDX-License-Identifier: GPL-3.0-or-later
// Watching a run from the key samples: the direct start in a cavern, the
// per-frame trace and hashes, the golden comparison and the stop conditions.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "data/types.h"
#include "sim_options.h"

struct SimSnapshot {
    bool taken = false;
    std::string state_json;
    std::string state_hash, frame_hash;   // hex, as in the hash lines
    std::vector<u8> shown;   // the frame shown, display size
    u8 palette[768] = {};
    bool pause_sign = false;   // the window shows its pause sign
    int width = 0, height = 0;
    u32 retrace = 0, frame = 0, level = 0;
};

struct SimResult {
    std::string stop;         // why the run stopped ("" if the program ended by itself)
    int status = 0;           // the runner's exit status so far
    unsigned long frames = 0;   // frames of play seen
    SimSnapshot snap;
};

// Reads the golden file (if any) and opens the outputs. False on an error.
bool sim_watch_begin(const SimOptions &o, FILE *stdout_file);
// The hook for replay_set_sample_hook.
void sim_watch_sample();
// After the program has returned: the final bookkeeping.
SimResult sim_watch_end();
