// SPDX-License-Identifier: GPL-3.0-or-later
// What grottan-sim is asked to do, read from its command line.
#pragma once
#include <string>
#include <vector>

enum SimUntil { UNTIL_COMPLETED = 1, UNTIL_DEAD = 2, UNTIL_OVER = 4, UNTIL_ENDING = 8, UNTIL_PAUSED = 16 };

struct SimOptions {
    std::string dir;              // data directory the program runs in
    bool in_place = false;        // run in `dir` itself, with its settings file
    std::string settings;         // settings file to start from (default: none)
    std::string keys;             // key script (replay format)
    int cavern = -1;              // start a game directly in this cavern
    unsigned long retraces = 0;   // stop after this many retraces (0: no limit)
    unsigned long frames = 0;     // stop after this many frames of play (0: no limit)
    unsigned until = 0;           // SimUntil bits
    std::string state;            // JSON of the state at the end ("-" stdout)
    std::string trace;            // a line per frame of play
    std::vector<std::string> vars;
    std::string png;              // the shown frame at the end
    std::string window_png;       // the same as the window shows it (the pause sign over it)
    std::string hashes;           // a line of hashes per frame of play
    std::string golden;           // hashes to compare with
    unsigned long spin_limit = 100000;   // key samples at one retrace before giving up
    unsigned long retrace_limit = 2000000;   // retraces before giving up (about 9 hours of play)
    std::vector<std::string> game_args;
};

// Fills `o` from argv; exits with the help text for --help, and with status 2
// and a message for a bad command line.
void sim_parse_options(int argc, char **argv, SimOptions &o);
