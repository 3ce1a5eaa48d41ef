// SPDX-License-Identifier: GPL-3.0-or-later
// The route finder's search over the real game: snapshots of the state, one
// frame of play as the search runs it, the goals and the breadth-first search.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum { IN_L = 1, IN_R = 2, IN_J = 4 };

// Every global of the state list, in list order.
typedef std::vector<unsigned char> Snapshot;
Snapshot snap_save();
void snap_load(const Snapshot &s);

// Holds the keys of an input set (IN_ bits) for the next frame.
void set_input(int a);
// A frame of play as the game runs it, less what only draws.
void search_frame();
// True when the miner reads the keys in the coming frame: standing, walking
// or riding a belt.
bool miner_steers();

// 'k' key (index -1: any), 's' switch, 'x' the exit, 'p' the miner standing
// at (index, y) give or take 4 pixels across: a waypoint that steers the search.
struct Goal { char kind; int index; int y; };
// "k2,s0,p24:80,k,x"; false on a word it does not know.
bool parse_goals(const std::string &text, std::vector<Goal> *goals);
std::string goals_text(const std::vector<Goal> &goals);
// The stage a state has reached, from the stage it came from: the goals
// done, in order, counting those whose condition holds now.
int advance_stage(const std::vector<Goal> &goals, int stage);

// The air units left before the miner suffocates.
int air_left();

struct SearchResult {
    bool found = false;
    std::vector<unsigned char> route;   // the input of each frame from the start
    int best_stage = 0;                 // the furthest stage reached
    Snapshot best;                      // the state in which it was reached
};
// From the current state at `stage`, the quickest way through the rest of the
// goals within `max_frames`, keeping `width` states a frame and none with less
// than `min_air` units of air. `cavern` >= 0 reports each goal reached.
SearchResult search_route(const std::vector<Goal> &goals, int stage, int width, int max_frames, int min_air,
                          int cavern, bool verbose);
