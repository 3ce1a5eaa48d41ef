// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-solve: finds a route through one cavern by searching the real game,
// and measures how much leeway in timing a route leaves a player.
//
// The game is deterministic and the guardians do not care where the miner
// is, so a frame-by-frame breadth-first search over the miner's states finds
// a quick way through the goals in order. Each frame keeps, for each number
// of goals done, the states nearest the next goal (--width in all). The
// route is written as a key script keyed by frame of play, ready for
// grottan-sim --cavern N --keys FILE, with the goals on its second line.
//
//   grottan-solve --dir BUILD --cavern N [--goals k2,s0,p24:80,k,x] [--width W]
//                 [--max-frames F] [-v] -o NN.keys
//   grottan-solve --dir BUILD --cavern N --latitude NN.keys [--cap C] [--each] [-v]
//   grottan-solve --dir BUILD --cavern N --trace-keys FILE [--max-frames F]
//
// A goal is kI (key I), k (the nearest key left), s0 / s1 (a switch), pX:Y
// (the miner standing at X, Y: a waypoint) or x (the exit). Without --goals:
// every key nearest first, then the exit. --latitude prints the air the
// route uses and the tightest window in frames in which a press or release
// on it can come and the cavern still be finished (docs/levels.md); with
// --each and -v, every press's window up to the cap, to see which are tight.
// --trace-keys plays a key script through the search's own frame and prints
// the miner's place each frame.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "latitude.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "search.h"

// A key script of grottan-solve's own making: "fN +P -SPACE" lines, and the
// goals on a "# goals" line. The input of frames 1, 2, ... up to the last change.
static bool read_keys(const std::string &path, std::vector<unsigned char> *in, std::string *goals) {
    FILE *kf = std::fopen(path.c_str(), "r");
    if (!kf) { std::perror(path.c_str()); return false; }
    char line[200];
    int a = 0;
    while (std::fgets(line, sizeof line, kf)) {
        std::string l = line;
        if (l.compare(0, 8, "# goals ") == 0) {
            *goals = l.substr(8);
            while (!goals->empty() && (goals->back() == '\n' || goals->back() == ' ')) goals->pop_back();
        }
        if (line[0] != 'f') continue;
        size_t f = static_cast<size_t>(std::atoi(line + 1));
        if (f < 1) continue;
        while (in->size() + 1 < f) in->push_back(static_cast<unsigned char>(a));
        auto flip = [&](const char *name, int bit) {
            if (l.find(std::string("+") + name) != std::string::npos) a |= bit;
            if (l.find(std::string("-") + name) != std::string::npos) a &= ~bit;
        };
        flip("O", IN_L); flip("P", IN_R); flip("SPACE", IN_J);
    }
    std::fclose(kf);
    // The last input is held for as long as the route goes on after it.
    for (int k = 0; k < 400; ++k) in->push_back(static_cast<unsigned char>(a));
    return true;
}

static bool write_keys(const std::string &path, int cavern, const std::vector<unsigned char> &route,
                       const std::vector<Goal> &goals) {
    FILE *fp = std::fopen(path.c_str(), "w");
    if (!fp) { std::perror(path.c_str()); return false; }
    std::fprintf(fp, "# Cavern %d: found by grottan-solve, %zu frames of play.\n", cavern, route.size());
    // The goals go with the route, so that it can be found again and its
    // timing measured against the same goals.
    std::fprintf(fp, "# goals %s\n", goals_text(goals).c_str());
    static const char *names[3] = {"O", "P", "SPACE"};
    int prev = 0;
    for (size_t f = 0; f < route.size(); ++f) {
        int a = route[f];
        if (a == prev) continue;
        std::fprintf(fp, "f%zu", f + 1);
        for (int b = 0; b < 3; ++b)
            if ((a ^ prev) & (1 << b)) std::fprintf(fp, " %c%s", (a & (1 << b)) ? '+' : '-', names[b]);
        std::fprintf(fp, "\n");
        prev = a;
    }
    std::fclose(fp);
    return true;
}

int main(int argc, char **argv) {
    std::string dir = ".", out, goals_arg, trace_keys, latitude_keys;
    int cavern = 0, width = 4000, max_frames = 2500, cap = 8, re_width = 4000;
    // The presses of a route are measured side by side, one process a core.
    int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    bool verbose = false, each = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-v") { verbose = true; continue; }
        if (a == "--each") { each = true; continue; }
        if (i + 1 >= argc) { std::fprintf(stderr, "grottan-solve: %s needs a value\n", a.c_str()); return 2; }
        if (a == "--dir") dir = argv[++i];
        else if (a == "--cavern") cavern = std::atoi(argv[++i]);
        else if (a == "--goals") goals_arg = argv[++i];
        else if (a == "--width") width = std::atoi(argv[++i]);
        else if (a == "--max-frames") max_frames = std::atoi(argv[++i]);
        else if (a == "--trace-keys") trace_keys = argv[++i];
        else if (a == "--latitude") latitude_keys = argv[++i];
        else if (a == "--cap") cap = std::atoi(argv[++i]);
        else if (a == "--jobs") jobs = std::atoi(argv[++i]);
        else if (a == "--search-width") re_width = std::atoi(argv[++i]);
        else if (a == "-o") out = argv[++i];
        else { std::fprintf(stderr, "grottan-solve: unknown option %s\n", a.c_str()); return 2; }
    }
    if ((out.empty() && trace_keys.empty() && latitude_keys.empty()) || cavern < 0 || cavern > 19 || cap < 1) {
        std::fprintf(stderr, "usage: grottan-solve --dir BUILD --cavern N [--goals k2,s0,x] -o FILE\n"
                             "       grottan-solve --dir BUILD --cavern N --latitude FILE [--cap C] [--jobs J]\n");
        return 2;
    }
    std::vector<unsigned char> given;
    if (!trace_keys.empty() && !read_keys(trace_keys, &given, &goals_arg)) return 2;
    if (!latitude_keys.empty() && !read_keys(latitude_keys, &given, &goals_arg)) return 2;
    if (chdir(dir.c_str()) != 0) { std::perror(dir.c_str()); return 2; }

    // The set-up of grottan-sim --cavern N: a new game, then the cavern change.
    hl_reset();
    loadgfx();
    loadgame();
    gr_gfx_init();
    MODE = 2;
    GameSetup();
    LEVEL = static_cast<u8>(cavern);
    ChangeLevelCheat();

    if (!trace_keys.empty()) {
        // To compare with grottan-sim --trace.
        for (int f = 1; f <= max_frames; ++f) {
            set_input(static_cast<size_t>(f) <= given.size() ? given[f - 1] : 0);
            search_frame();
            std::printf("%d %d %d %d %d\n", f, cPOBBYx, cPOBBYy, cPOBBYm, GAMEm);
        }
        return 0;
    }
    std::vector<Goal> goals;
    if (goals_arg.empty()) {
        for (int i = 0; i < 5; ++i)
            if (cKEYs[i] == 1 && cKEYx[i] != 0xFFFF) goals.push_back({'k', -1, 0});
        goals.push_back({'x', 0, 0});
    } else if (!parse_goals(goals_arg, &goals)) {
        std::fprintf(stderr, "grottan-solve: bad goals %s\n", goals_arg.c_str());
        return 2;
    }

    if (!latitude_keys.empty()) {
        Latitude lat = measure_latitude(given, goals, cap, re_width, each, verbose, jobs);
        if (!lat.completes) {
            std::printf("cavern %d: the route does not reach the exit\n", cavern);
            return 1;
        }
        std::printf("cavern %d: air used %d of %d (%d%%), window %d\n", cavern, lat.air_used, lat.air_full,
                    (lat.air_used * 100 + lat.air_full / 2) / lat.air_full, lat.window);
        return 0;
    }

    SearchResult r = search_route(goals, 0, width, max_frames, 0, cavern, verbose);
    if (!r.found) {
        snap_load(r.best);
        int b = r.best_stage;
        std::fprintf(stderr, "grottan-solve: cavern %d: goal %d (%c%d) not reached; keys left when goal %d was done:",
                     cavern, b, goals[b].kind, goals[b].index, b - 1);
        for (int i = 0; i < 5; ++i)
            if (cKEYs[i] == 1) std::fprintf(stderr, " k%d (%d, %d)", i, cKEYx[i], cKEYy[i]);
        std::fprintf(stderr, "; the miner at (%d, %d) in state %d\n", cPOBBYx, cPOBBYy, cPOBBYm);
        return 1;
    }
    return write_keys(out, cavern, r.route, goals) ? 0 : 2;
}
