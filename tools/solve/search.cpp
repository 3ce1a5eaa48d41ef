// SPDX-License-Identifier: GPL-3.0-or-later
#include "search.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include "data/cavern.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "player/player.h"
#include "render/render.h"
#include "shell/state_dump.h"

// A snapshot is every global of the state list: restoring it puts the game
// back exactly where it was, apart from pictures and sounds, which decide
// nothing. A variable added to the game is added to that list, and the
// search keeps it without being told.
Snapshot snap_save() {
    Snapshot s;
    for (int i = 0; i < state_entry_count; ++i) {
        const unsigned char *p = static_cast<const unsigned char *>(state_entries[i].ptr);
        s.insert(s.end(), p, p + static_cast<size_t>(state_entries[i].size) * state_entries[i].count);
    }
    return s;
}

void snap_load(const Snapshot &s) {
    const unsigned char *p = s.data();
    for (int i = 0; i < state_entry_count; ++i) {
        size_t n = static_cast<size_t>(state_entries[i].size) * state_entries[i].count;
        std::memcpy(const_cast<void *>(state_entries[i].ptr), p, n);
        p += n;
    }
}

// What makes two searched states the same: the miner and what he has changed
// (how far a crumbling cell has sunk is left out, or crumbling floors would
// swamp the search). The guardians are the same for every state of one frame.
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

static const int ALL_INPUTS[6] = {0, IN_L, IN_R, IN_J, IN_L | IN_J, IN_R | IN_J};

void set_input(int a) {
    hl_set_key(GRK_O, (a & IN_L) != 0);
    hl_set_key(GRK_P, (a & IN_R) != 0);
    hl_set_key(GRK_SPACE, (a & IN_J) != 0);
}

// The miner's collision test reads the mask the guardians fill, never the
// picture, so the outcome is the game's; the routes are checked with
// grottan-sim afterwards all the same.
void search_frame() {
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
    hl_clear_sound_log();
}

bool miner_steers() { return cPOBBYm == 0 || (cPOBBYm == 5 && cCONVm == 0); }

int air_left() { return cAIR - 33; }

bool parse_goals(const std::string &text, std::vector<Goal> *goals) {
    for (size_t p = 0; p < text.size();) {
        size_t q = text.find(',', p);
        std::string w = text.substr(p, q == std::string::npos ? std::string::npos : q - p);
        p = q == std::string::npos ? text.size() : q + 1;
        if (w == "x") goals->push_back({'x', 0, 0});
        else if (w == "k") goals->push_back({'k', -1, 0});
        else if (w.size() == 2 && (w[0] == 'k' || w[0] == 's') && w[1] >= '0' && w[1] <= '4')
            goals->push_back({w[0], w[1] - '0', 0});
        else if (w.size() > 1 && w[0] == 'p' && w.find(':') != std::string::npos)
            goals->push_back({'p', std::atoi(w.c_str() + 1), std::atoi(w.c_str() + w.find(':') + 1)});
        else return false;
    }
    return true;
}

std::string goals_text(const std::vector<Goal> &goals) {
    std::string t;
    for (const Goal &g : goals) {
        if (!t.empty()) t += ",";
        if (g.kind == 'p') t += "p" + std::to_string(g.index) + ":" + std::to_string(g.y);
        else if (g.kind == 'x') t += "x";
        else if (g.index < 0) t += "k";
        else t += std::string(1, g.kind) + std::to_string(g.index);
    }
    return t;
}

int advance_stage(const std::vector<Goal> &goals, int st) {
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
}

// How far the miner is from a goal, in pixels, for trimming a layer.
static int distance_to(const Goal &g) {
    int best = 1 << 30;
    auto consider = [&](int x, int y) { best = std::min(best, std::abs(x - cPOBBYx) + 2 * std::abs(y - cPOBBYy)); };
    if (g.kind == 'x') consider(cEXITx, cEXITy);
    else if (g.kind == 'p') consider(g.index, g.y);
    else if (g.kind == 's') consider(cSWITCHx[g.index], cSWITCHy[g.index] - 8);
    else
        for (int i = 0; i < 5; ++i)
            if (cKEYs[i] == 1 && cKEYx[i] != 0xFFFF && (g.index < 0 || g.index == i)) consider(cKEYx[i], cKEYy[i] - 8);
    return best;
}

namespace {
struct Node { int parent; unsigned char input; };
}

// One breadth-first search over all the goals at once. A state's stage is the
// number of goals (in order) it has done; each frame keeps, for every stage,
// the states nearest that stage's next goal, so a way of reaching a goal that
// turns out to be doomed (in mid-air over thorns) does not end the search
// while the slower ways are still alive.
SearchResult search_route(const std::vector<Goal> &goals, int start_stage, int width, int max_frames, int min_air,
                          int cavern, bool verbose) {
    SearchResult res;
    std::vector<Node> nodes{{-1, 0}};
    std::vector<int> layer{0}, layer_stage{start_stage};
    std::vector<Snapshot> snaps{snap_save()};
    int done = -1;
    res.best_stage = start_stage;
    res.best = snaps[0];
    const int final_stage = static_cast<int>(goals.size());
    for (int frame = 0; done < 0 && !layer.empty() && frame < max_frames; ++frame) {
        std::vector<int> next, dist, stage;
        std::vector<Snapshot> next_snaps;
        std::unordered_set<uint64_t> seen;
        for (size_t s = 0; s < layer.size() && done < 0; ++s) {
            snap_load(snaps[s]);
            int n_inputs = miner_steers() ? 6 : 1;
            for (int k = 0; k < n_inputs; ++k) {
                if (k) snap_load(snaps[s]);
                set_input(ALL_INPUTS[k]);
                search_frame();
                bool at_exit = GAMEm == 3 || GAMEm == 5;
                if (!at_exit && (cPOBBYm == 6 || GAMEm == 2)) continue;
                if (air_left() < min_air) continue;
                int st = advance_stage(goals, layer_stage[s]);
                if (at_exit && st < final_stage) continue;   // through the exit before the route was done
                if (!seen.insert(state_key() * 31 + st).second) continue;
                nodes.push_back({layer[s], static_cast<unsigned char>(ALL_INPUTS[k])});
                if (st == final_stage) {
                    done = static_cast<int>(nodes.size()) - 1;
                    break;
                }
                if (st > res.best_stage) {
                    res.best_stage = st;
                    res.best = snap_save();
                    if (cavern >= 0)
                        std::fprintf(stderr, "cavern %d: goal %d (%c%d) at frame %d, air %d\n", cavern, st - 1,
                                     goals[st - 1].kind, goals[st - 1].index, frame + 1, cAIR);
                }
                next.push_back(static_cast<int>(nodes.size()) - 1);
                stage.push_back(st);
                dist.push_back(distance_to(goals[st]));
                next_snaps.push_back(snap_save());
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
            std::vector<Snapshot> kept_snaps;
            int per_stage = 0, last = -1;
            for (int i : order) {
                if (stage[i] != last) last = stage[i], per_stage = 0;
                if (++per_stage > width / 2 || stage[i] < res.best_stage - 2) continue;
                kept.push_back(next[i]);
                kept_stage.push_back(stage[i]);
                kept_snaps.push_back(std::move(next_snaps[i]));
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
    if (done < 0) return res;
    res.found = true;
    for (int n = done; nodes[n].parent >= 0; n = nodes[n].parent) res.route.push_back(nodes[n].input);
    std::reverse(res.route.begin(), res.route.end());
    return res;
}
