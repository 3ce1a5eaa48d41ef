// SPDX-License-Identifier: GPL-3.0-or-later
// How much leeway a route leaves a player: for every press and release of a
// key that the miner reads, the frames in which it can come and still leave
// the cavern finishable.
#pragma once
#include <string>
#include <vector>
#include "search.h"

struct Leeway {
    int frame;         // frame of play (from 1) of the press or release on the route
    int from, to;      // the input before and after it (IN_ bits)
    int early, late;   // how many frames earlier and later it may come
};

struct Latitude {
    bool completes = false;   // the route itself reaches the exit
    int air_full = 0;         // units of air from the start to suffocation
    int air_used = 0;         // units used on the route up to the exit
    int window = 0;           // the tightest leeway, in frames (early + late + 1)
    std::vector<Leeway> changes;
};

// Measures the route `in` (the input of frames 1, 2, ...) from the current
// state, the start of the cavern. A shifted press is finishable when the rest
// of the route, kept on its frames or moved with the press, still reaches the
// exit with a tenth of the air, or a search from the changed state finds a
// way that does. No leeway is looked for past `cap` frames in all, nor, unless
// `each`, past the tightest window found so far. The presses are measured
// `jobs` at a time, each in a process of its own (1: all in this one).
Latitude measure_latitude(const std::vector<unsigned char> &in, const std::vector<Goal> &goals, int cap, int width,
                          bool each, bool verbose, int jobs);
