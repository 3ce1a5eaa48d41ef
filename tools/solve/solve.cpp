// grottan-solve: finds a route through one cavern by searching the real game.
//
// The game is deterministic and the guardians do not care where the miner
// is, so a frame-by-frame breadth-first search over the miner's states finds
// a quick way through the goals in order. Each frame keeps, for each number
// of goals done, the states nearest the next goal (--width in all). The
// route is written as a key script keyed by frame of play, ready for
// grottan-sim --cavern N --keys FILE.
//
//   grottan-solve --dir BUILD --cavern N [--goals k2,s0,p24:80,k,x] [--width W]
//                 [--max-frames F] [-v] -o NN.keys
//   grottan-solve --dir BUILD --cavern N --trace-keys FILE [--max-frames F]
//
// A goal is kI (key I), k (the nearest key left), s0 / s1 (a switch), pX:Y
// (the miner standing at X, Y: a waypoint) or x (the exit). Without --goals:
// every key nearest first, then the exit. --trace-keys plays a key script
// through the search's own frame and prints the miner's place each frame.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "player/player.h"
#include "guardians/guardians.h"
#include "render/render.h"
#include "shell/state_dump.h"

// A snapshot is every global of the state list, in list order: restoring it
// puts the game back exactly where it was, apart from pictures and sounds,
// which decide nothing. A variable added to the game is added to that list,
// and the search keeps it without being told.
static size_t snap_bytes() {
    size_t n = 0;
    for (int i = 0; i < state_entry_count; ++i) n += static_cast<size_t>(state_entries[i].size) * state_entries[i].count;
    return n;
}
// Set in main: the list's table is filled when the program starts.
static size_t SNAP_BYTES;

static void save(unsigned char *p) {
    for (int i = 0; i < state_entry_count; ++i) {
        size_t n = static_cast<size_t>(state_entries[i].size) * state_entries[i].count;
        std::memcpy(p, state_entries[i].ptr, n);
        p += n;
    }
}
static void load(const unsigned char *p) {
    for (int i = 0; i < state_entry_count; ++i) {
        size_t n = static_cast<size_t>(state_entries[i].size) * state_entries[i].count;
        std::memcpy(const_cast<void *>(state_entries[i].ptr), p, n);
        p += n;
    }
}

// What makes two searched states the same: the miner and what he has changed
// (how far a crumbling cell has sunk is left out, or crumbling floors would
// swamp the search).
// The guardians are the same for every state of one frame.
static uint64_t state_key() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void *d, size_t n) {
        const unsigned char *b = static_cast<const unsigned char *>(d);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&cPOBBYx, 2); mix(&cPOBBYy, 2); mix(&cPOBBYd, 1); mix(&cPOBBYm, 1); mix(&cPOBBYj, 1);
    mix(&cPOBBYfall, 2); mix(&cCONVm, 1); mix(cKEYs, 5); mix(cSWITCHs, 2); mix(&cEXITm, 1);
    mix(cMAP, 512); mix(&KONGm, 1); mix(&SWITCH1m, 1); mix(&GORBLEm, 1);
    return h;
}

enum { IN_L = 1, IN_R = 2, IN_J = 4 };
static const int ALL_INPUTS[6] = {0, IN_L, IN_R, IN_J, IN_L | IN_J, IN_R | IN_J};

static void set_input(int a) {
    hl_set_key(GRK_O, (a & IN_L) != 0);
    hl_set_key(GRK_P, (a & IN_R) != 0);
    hl_set_key(GRK_SPACE, (a & IN_J) != 0);
}

// A frame of play as PlayGame runs it, less what only draws: the erasing, the
// panel and the flush. The miner's collision test reads the mask the
// guardians fill, never the picture, so the outcome is the same; the route is
// checked with grottan-sim afterwards all the same.
static void search_frame() {
    ++PLAYframe;
    gr_gfx_waitvr();   // the keys are sampled here
    ClearPobbyCol();
    DrawKeys();
    DrawConv();
    DrawSwitches();
    DoCrumb();
    DoHRobo();
    DoVRobo();
    DoSpecialRobo();
    DoPobby();
    DrawExit();
    DrawAir();
}

// 'k' key (index -1: any), 's' switch, 'x' the exit, 'p' the miner standing
// at (index, y) give or take 4 pixels across: a waypoint that steers the search.
struct Goal { char kind; int index; int y; };

// How far the miner is from a goal, in pixels, for trimming a layer.
static int distance_to(const Goal &g) {
    int tx = 0, ty = 0, best = 1 << 30;
    auto consider = [&](int x, int y) {
        int d = std::abs(x - cPOBBYx) + 2 * std::abs(y - cPOBBYy);
        if (d < best) best = d, tx = x, ty = y;
    };
    if (g.kind == 'x') consider(cEXITx, cEXITy);
    else if (g.kind == 'p') consider(g.index, g.y);
    else if (g.kind == 's') consider(cSWITCHx[g.index], cSWITCHy[g.index] - 8);
    else
        for (int i = 0; i < 5; ++i)
            if (cKEYs[i] == 1 && cKEYx[i] != 0xFFFF && (g.index < 0 || g.index == i)) consider(cKEYx[i], cKEYy[i] - 8);
    (void)tx; (void)ty;
    return best;
}

struct Node { int parent; unsigned char input; };

int main(int argc, char **argv) {
    std::string dir = ".", out, goals_arg;
    int cavern = 0, width = 4000, max_frames = 2500;
    bool verbose = false;
    std::string trace_keys;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-v") { verbose = true; continue; }
        if (a == "--trace-keys" && i + 1 < argc) { trace_keys = argv[++i]; continue; }
        if (i + 1 >= argc) { std::fprintf(stderr, "grottan-solve: %s needs a value\n", a.c_str()); return 2; }
        if (a == "--dir") dir = argv[++i];
        else if (a == "--cavern") cavern = std::atoi(argv[++i]);
        else if (a == "--goals") goals_arg = argv[++i];
        else if (a == "--width") width = std::atoi(argv[++i]);
        else if (a == "--max-frames") max_frames = std::atoi(argv[++i]);
        else if (a == "-o") out = argv[++i];
        else { std::fprintf(stderr, "grottan-solve: unknown option %s\n", a.c_str()); return 2; }
    }
    if (out.empty() || cavern < 0 || cavern > 19) {
        std::fprintf(stderr, "usage: grottan-solve --dir BUILD --cavern N [--goals k2,s0,x] -o FILE\n");
        return 2;
    }
    if (chdir(dir.c_str()) != 0) { std::perror(dir.c_str()); return 2; }
    SNAP_BYTES = snap_bytes();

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
        // Plays a key script through the search's frame and prints where the
        // miner is after each frame, to compare with grottan-sim --trace.
        FILE *kf = std::fopen(trace_keys.c_str(), "r");
        if (!kf) { std::perror(trace_keys.c_str()); return 2; }
        std::vector<std::pair<int, std::string>> changes;
        char line[200];
        while (std::fgets(line, sizeof line, kf))
            if (line[0] == 'f') {
                int f = std::atoi(line + 1);
                changes.push_back({f, line});
            }
        std::fclose(kf);
        int a = 0;
        size_t next_change = 0;
        for (int f = 1; f <= max_frames; ++f) {
            while (next_change < changes.size() && changes[next_change].first == f) {
                const std::string &l = changes[next_change++].second;
                auto flip = [&](const char *name, int bit) {
                    if (l.find(std::string("+") + name) != std::string::npos) a |= bit;
                    if (l.find(std::string("-") + name) != std::string::npos) a &= ~bit;
                };
                flip("O", IN_L); flip("P", IN_R); flip("SPACE", IN_J);
            }
            set_input(a);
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
    } else {
        for (size_t p = 0; p < goals_arg.size();) {
            size_t q = goals_arg.find(',', p);
            std::string w = goals_arg.substr(p, q == std::string::npos ? std::string::npos : q - p);
            p = q == std::string::npos ? goals_arg.size() : q + 1;
            if (w == "x") goals.push_back({'x', 0, 0});
            else if (w == "k") goals.push_back({'k', -1, 0});
            else if (w.size() == 2 && (w[0] == 'k' || w[0] == 's')) goals.push_back({w[0], w[1] - '0', 0});
            else if (w[0] == 'p' && w.find(':') != std::string::npos)
                goals.push_back({'p', std::atoi(w.c_str() + 1), std::atoi(w.c_str() + w.find(':') + 1)});
            else { std::fprintf(stderr, "grottan-solve: bad goal %s\n", w.c_str()); return 2; }
        }
    }

    // One breadth-first search over all the goals at once. A state's stage is
    // the number of goals (in order) it has done; each frame keeps, for every
    // stage, the states nearest that stage's next goal, so a way of reaching a
    // goal that turns out to be doomed (in mid-air over thorns) does not end
    // the search while the slower ways are still alive.
    std::vector<Node> nodes{{-1, 0}};
    std::vector<int> layer{0}, layer_stage{0};
    std::vector<unsigned char> snaps(SNAP_BYTES), next_snaps;
    save(snaps.data());
    int done = -1, best_stage = 0;
    std::vector<unsigned char> best_snap(snaps);
    // A state's stage only grows: goal st is done when its condition holds,
    // checked in order from the stage the state came from.
    auto advance = [&goals](int st) {
        while (st < static_cast<int>(goals.size())) {
            const Goal &g = goals[st];
            int taken_before = 0, taken = 0;
            for (int i = 0; i < st; ++i) taken_before += goals[i].kind == 'k';
            for (int i = 0; i < 5; ++i) taken += cKEYs[i] == 0 && cKEYx[i] != 0xFFFF;
            bool ok = g.kind == 'x'   ? (GAMEm == 3 || GAMEm == 5)
                      : g.kind == 's' ? cSWITCHs[g.index] == 2
                      : g.kind == 'p' ? (cPOBBYm == 0 && cPOBBYy == g.y && std::abs(cPOBBYx - g.index) <= 4)
                      : g.index >= 0  ? cKEYs[g.index] == 0
                                      : taken > taken_before;
            if (!ok) break;
            ++st;
        }
        return st;
    };
    const int final_stage = static_cast<int>(goals.size());
    for (int frame = 0; done < 0 && !layer.empty() && frame < max_frames; ++frame) {
        std::vector<int> next, dist, stage;
        std::unordered_set<uint64_t> seen;
        next_snaps.clear();
        for (size_t s = 0; s < layer.size() && done < 0; ++s) {
            const unsigned char *snap = &snaps[s * SNAP_BYTES];
            load(snap);
            // Only standing, walking and riding a belt read the keys.
            bool steers = cPOBBYm == 0 || (cPOBBYm == 5 && cCONVm == 0);
            int n_inputs = steers ? 6 : 1;
            for (int k = 0; k < n_inputs; ++k) {
                load(snap);
                set_input(ALL_INPUTS[k]);
                search_frame();
                hl_clear_sound_log();
                bool at_exit = GAMEm == 3 || GAMEm == 5;
                if (!at_exit && (cPOBBYm == 6 || GAMEm == 2)) continue;
                int st = advance(layer_stage[s]);
                if (at_exit && st < final_stage) continue;   // through the exit before the route was done
                if (!seen.insert(state_key() * 31 + st).second) continue;
                nodes.push_back({layer[s], static_cast<unsigned char>(ALL_INPUTS[k])});
                if (st == final_stage) {
                    done = static_cast<int>(nodes.size()) - 1;
                    break;
                }
                if (st > best_stage) {
                    best_stage = st;
                    save(best_snap.data());
                    std::fprintf(stderr, "cavern %d: goal %d (%c%d) at frame %d, air %d\n", cavern, st - 1,
                                 goals[st - 1].kind, goals[st - 1].index, frame + 1, cAIR);
                }
                next.push_back(static_cast<int>(nodes.size()) - 1);
                stage.push_back(st);
                dist.push_back(distance_to(goals[st]));
                size_t at = next_snaps.size();
                next_snaps.resize(at + SNAP_BYTES);
                save(&next_snaps[at]);
            }
        }
        // Too many states: keep, for each stage, those nearest its goal.
        if (static_cast<int>(next.size()) > width) {
            std::vector<int> order(next.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
                return stage[x] != stage[y] ? stage[x] > stage[y] : dist[x] < dist[y];
            });
            std::vector<int> kept, kept_stage;
            std::vector<unsigned char> kept_snaps;
            int per_stage = 0, last = -1;
            for (int i : order) {
                if (stage[i] != last) last = stage[i], per_stage = 0;
                if (++per_stage > width / 2 || stage[i] < best_stage - 2) continue;
                kept.push_back(next[i]);
                kept_stage.push_back(stage[i]);
                kept_snaps.insert(kept_snaps.end(), next_snaps.begin() + i * SNAP_BYTES,
                                  next_snaps.begin() + (i + 1) * SNAP_BYTES);
            }
            next.swap(kept);
            next_snaps.swap(kept_snaps);
            stage.swap(kept_stage);
        }
        layer.swap(next);
        layer_stage.swap(stage);
        snaps.swap(next_snaps);
        if (verbose && frame % 100 == 99) std::fprintf(stderr, "  frame %d: %zu states\n", frame + 1, layer.size());
    }
    if (done < 0) {
        load(best_snap.data());
        std::fprintf(stderr, "grottan-solve: cavern %d: goal %d (%c%d) not reached; keys left when goal %d was done:",
                     cavern, best_stage, goals[best_stage].kind, goals[best_stage].index, best_stage - 1);
        for (int i = 0; i < 5; ++i)
            if (cKEYs[i] == 1) std::fprintf(stderr, " k%d (%d, %d)", i, cKEYx[i], cKEYy[i]);
        std::fprintf(stderr, "\n");
        return 1;
    }
    std::vector<unsigned char> route;   // input of frames 1, 2, ...
    for (int n = done; nodes[n].parent >= 0; n = nodes[n].parent) route.push_back(nodes[n].input);
    std::reverse(route.begin(), route.end());

    FILE *fp = std::fopen(out.c_str(), "w");
    if (!fp) { std::perror(out.c_str()); return 2; }
    std::fprintf(fp, "# Cavern %d: found by grottan-solve, %zu frames of play.\n", cavern, route.size());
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
    return 0;
}
