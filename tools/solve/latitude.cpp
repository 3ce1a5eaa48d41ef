// SPDX-License-Identifier: GPL-3.0-or-later
#include "latitude.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include "data/cavern.h"
#include "flow/game.h"

namespace {

bool at_exit() { return GAMEm == 3 || GAMEm == 5; }
bool dead() { return !at_exit() && (cPOBBYm == 6 || GAMEm == 2); }

struct Run {
    const std::vector<Goal> *goals;
    int min_air;
    int width;
    std::vector<Snapshot> before;   // the state before each frame of the route
    std::vector<int> stage;         // the stage reached before each frame

    // Plays `in` from frame index `from` on; true when the exit is reached
    // with the goals done and a tenth of the air left.
    bool plays_through(const std::vector<unsigned char> &in, size_t from) const {
        snap_load(before[from]);
        int st = stage[from];
        for (size_t f = from; f < in.size(); ++f) {
            set_input(in[f]);
            search_frame();
            if (dead()) return false;
            st = advance_stage(*goals, st);
            if (at_exit()) return st == static_cast<int>(goals->size()) && air_left() >= min_air;
        }
        return false;
    }

    // The press of `in` at frame index `press` (the frames from `from` on
    // changed), then a search for the rest.
    bool searched_through(const std::vector<unsigned char> &in, size_t from, size_t press, int frames_left) const {
        snap_load(before[from]);
        int st = stage[from];
        for (size_t f = from; f <= press && f < in.size(); ++f) {
            set_input(in[f]);
            search_frame();
            if (dead()) return false;
            st = advance_stage(*goals, st);
            if (at_exit()) return st == static_cast<int>(goals->size()) && air_left() >= min_air;
        }
        return search_route(*goals, st, width, frames_left, min_air, -1, false).found;
    }
};

// A player who pressed a key at the wrong moment puts it right with the next
// one: the rest of the route from the next change of keys after `press`,
// moved up to a few frames either way.
bool retimed_through(const Run &run, const std::vector<unsigned char> &in, size_t from, size_t press) {
    size_t next = press + 1;
    while (next < in.size() && in[next] == in[next - 1]) ++next;
    if (next >= in.size()) return false;
    for (int j = 1; j <= 6; ++j)
        for (int sign : {-1, 1}) {
            std::vector<unsigned char> v(in.begin(), in.begin() + next);
            if (sign > 0) {
                v.insert(v.end(), j, in[next - 1]);
            } else {
                if (next < press + 1 + j) continue;
                v.resize(next - j);
            }
            v.insert(v.end(), in.begin() + next, in.end());
            if (run.plays_through(v, from)) return true;
        }
    return false;
}

// How far the change of keys at frame index `t` of `in` may move, earlier
// and later by turns, each side until its first failure, and no further in
// all than `limit` frames.
Leeway measure_change(const Run &run, const std::vector<unsigned char> &in, size_t t, int limit) {
    const size_t end = in.size();
    const int a = t ? in[t - 1] : 0, b = in[t];
    Leeway lw{static_cast<int>(t) + 1, a, b, 0, 0};
    bool open[2] = {true, true};
    for (int k = 1; (open[0] || open[1]) && lw.early + lw.late + 1 < limit; ++k)
        for (int side : {-1, 1}) {
            if (!open[side > 0] || lw.early + lw.late + 1 >= limit) continue;
            long press = static_cast<long>(t) + side * k;
            if (press < 0) { open[0] = false; continue; }
            // The key changed k frames early or late, the rest of the
            // route on its own frames (v1) or moved with it (v2).
            std::vector<unsigned char> v1(in), v2;
            size_t from = static_cast<size_t>(std::min<long>(t, press));
            if (side > 0) {
                for (long f = t; f < press && f < static_cast<long>(v1.size()); ++f) v1[f] = a;
                if (press < static_cast<long>(v1.size())) v1[press] = b;
                v2.assign(in.begin(), in.begin() + t);
                v2.insert(v2.end(), k, a);
                v2.insert(v2.end(), in.begin() + t, in.end());
            } else {
                for (long f = press; f < static_cast<long>(t); ++f) v1[f] = b;
                v2.assign(in.begin(), in.begin() + press);
                v2.insert(v2.end(), in.begin() + t, in.end());
            }
            bool ok = run.plays_through(v1, from) || run.plays_through(v2, from) ||
                      retimed_through(run, v1, from, static_cast<size_t>(press)) ||
                      retimed_through(run, v2, from, static_cast<size_t>(press));
            if (!ok) {
                // A search from just after the changed press, with time for a
                // few seconds of putting things right.
                int frames_left = static_cast<int>(end - press) + 100;
                v1.resize(std::max<size_t>(v1.size(), static_cast<size_t>(press) + 1), b);
                ok = run.searched_through(v1, from, static_cast<size_t>(press), frames_left);
            }
            // GROTTAN_LATITUDE_DEBUG=1 shows every move tried.
            if (std::getenv("GROTTAN_LATITUDE_DEBUG"))
                std::fprintf(stderr, "    frame %zu moved %+d: %s\n", t + 1, side * k, ok ? "finishable" : "not");
            if (!ok) open[side > 0] = false;
            else (side < 0 ? lw.early : lw.late) = k;
        }
    return lw;
}

}  // namespace

Latitude measure_latitude(const std::vector<unsigned char> &route, const std::vector<Goal> &goals, int cap, int width,
                          bool each, bool verbose, int jobs) {
    Latitude lat;
    const int air_start = air_left();
    lat.air_full = air_start;
    Run run{&goals, (air_start + 9) / 10, width, {}, {}};

    // The route played once, keeping the state before every frame. A key
    // the miner does not read (in the air, on a belt's jump) is taken to be
    // held already as it will be wanted next, as a player holds it.
    std::vector<unsigned char> in(route);
    std::vector<bool> steers(in.size());
    int st = 0;
    size_t end = 0;
    for (size_t f = 0; f < in.size(); ++f) {
        run.before.push_back(snap_save());
        run.stage.push_back(st);
        steers[f] = miner_steers();
        set_input(in[f]);
        search_frame();
        st = advance_stage(goals, st);
        if (dead()) return lat;
        if (at_exit()) {
            lat.completes = st == static_cast<int>(goals.size());
            lat.air_used = air_start - air_left();
            end = f + 1;
            break;
        }
    }
    if (!lat.completes) return lat;
    in.resize(end);
    for (size_t f = end; f-- > 0;)
        if (!steers[f]) in[f] = f + 1 < end ? in[f + 1] : 0;

    // The presses that are decisions: a change the miner reads. One in the
    // air can come at any moment before he lands.
    std::vector<size_t> decisions;
    for (size_t t = 0; t < end; ++t)
        if ((t ? in[t - 1] : 0) != in[t] && steers[t]) decisions.push_back(t);

    lat.window = cap;
    auto done = [&](const Leeway &lw) {
        int w = lw.early + lw.late + 1;
        lat.window = std::min(lat.window, w);
        lat.changes.push_back(lw);
        if (verbose)
            std::fprintf(stderr, "  frame %d: %d -> %d, %d early, %d late, window %d (tightest %d)\n", lw.frame,
                         lw.from, lw.to, lw.early, lw.late, w, lat.window);
    };
    if (jobs <= 1) {
        for (size_t t : decisions) done(measure_change(run, in, t, each ? cap : std::min(cap, lat.window)));
    } else {
        // Each press is measured in a process of its own, `jobs` at a time;
        // a press started later is not measured past the tightest found so far.
        std::vector<std::pair<pid_t, int>> busy;   // a child and the pipe it answers on
        size_t next = 0;
        while (next < decisions.size() || !busy.empty()) {
            while (next < decisions.size() && static_cast<int>(busy.size()) < jobs) {
                const size_t t = decisions[next++];
                const int limit = each ? cap : std::min(cap, lat.window);
                int fd[2];
                std::fflush(nullptr);
                const pid_t asker = getpid();
                const bool piped = pipe(fd) == 0;
                const pid_t pid = piped ? fork() : -1;
                if (pid == 0) {
                    // A measure whose asker has gone is not wanted.
                    prctl(PR_SET_PDEATHSIG, SIGTERM);
                    if (getppid() != asker) _exit(1);
                    close(fd[0]);
                    const Leeway lw = measure_change(run, in, t, limit);
                    const bool sent = write(fd[1], &lw, sizeof lw) == static_cast<ssize_t>(sizeof lw);
                    _exit(sent ? 0 : 1);
                }
                if (pid < 0) {
                    if (piped) close(fd[0]), close(fd[1]);
                    // No process to spare: measure it here.
                    done(measure_change(run, in, t, limit));
                    continue;
                }
                close(fd[1]);
                busy.push_back({pid, fd[0]});
            }
            if (busy.empty()) continue;
            int status = 0;
            const pid_t pid = wait(&status);
            auto it = std::find_if(busy.begin(), busy.end(), [&](const auto &b) { return b.first == pid; });
            if (it == busy.end()) continue;
            Leeway lw{};
            const bool got = read(it->second, &lw, sizeof lw) == static_cast<ssize_t>(sizeof lw);
            close(it->second);
            busy.erase(it);
            if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "grottan-solve: a measuring process failed\n");
                lat.completes = false;
                return lat;
            }
            done(lw);
        }
        std::sort(lat.changes.begin(), lat.changes.end(),
                  [](const Leeway &x, const Leeway &y) { return x.frame < y.frame; });
    }
    return lat;
}
