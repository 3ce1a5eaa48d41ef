// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_watch.h"
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>
#include "data/cavern.h"
#include "flow/game.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/replay.h"
#include "shell/state_dump.h"

namespace {
SimOptions opt;
FILE *real_stdout = stdout;
FILE *hashes_out = nullptr;
FILE *trace_out = nullptr;
std::vector<std::string> golden;   // expected hash lines, comments dropped
size_t golden_line = 0;

bool busy = false;
bool first_sample = true;
bool started = false;        // a game is running (after the direct start, if asked)
u8 start_level = 0;
u32 last_retrace = 0;
unsigned long spin = 0;
long long last_frame = -1;   // PLAYframe of the last frame written
unsigned long lines = 0;     // frames written
SimResult result;

FILE *open_out(const std::string &path) {
    if (path.empty()) return nullptr;
    if (path == "-") return real_stdout;
    FILE *fp = std::fopen(path.c_str(), "w");
    if (!fp) std::perror(path.c_str());
    return fp;
}

std::string hex64(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

// The --vars values, space separated; with names ("cAIR=200") if asked.
std::string trace_values(bool named = false) {
    std::string s;
    for (const std::string &v : opt.vars) {
        const StateEntry *e = state_find(v.c_str());
        if (!e) continue;
        s += ' ';
        if (named) s += v + "=";
        for (int i = 0; i < e->count; ++i) {
            if (i) s += ',';
            s += std::to_string(state_value(*e, i));
        }
    }
    return s;
}

std::string hash_line() {
    return std::to_string(lines) + " " + std::to_string(PLAYframe) + " " + std::to_string(gr_retraces) +
           " " + hex64(state_hash()) + " " + hex64(frame_hash());
}

void take_snapshot() {
    SimSnapshot &s = result.snap;
    s.taken = true;
    s.state_json = state_json();
    s.state_hash = hex64(state_hash());
    s.frame_hash = hex64(frame_hash());
    s.width = hl_width();
    s.height = hl_height();
    const u8 *shown = hl_shown();
    if (shown) s.shown.assign(shown, shown + static_cast<size_t>(s.width) * s.height);
    // The window shows the picture last copied to it in the palette set now:
    // a new palette recolours it without a copy, as in a death's fade.
    std::memcpy(s.palette, hl_palette(), sizeof s.palette);
    s.pause_sign = hl_pause_sign();
    s.retrace = gr_retraces;
    s.frame = PLAYframe;
    s.level = LEVEL;
}

// Stopping asks the program to quit; it ends at the end of the current pass
// of the mode loop, in order, with its settings written.
void stop(const char *why, int status) {
    if (!result.stop.empty()) return;
    result.stop = why;
    if (status) result.status = status;
    take_snapshot();
    gr_quit_request = 1;
}

// The fields of a hash line: line, frame, retrace, state, frame buffer.
std::vector<std::string> fields(const std::string &l) {
    std::istringstream in(l);
    std::vector<std::string> f;
    std::string w;
    while (in >> w) f.push_back(w);
    return f;
}

void compare_golden(const std::string &got) {
    if (opt.golden.empty()) return;
    if (golden_line >= golden.size()) {
        std::fprintf(stderr, "golden %s: the run goes on past its last line %zu (now at frame %u, retrace %u)\n",
                     opt.golden.c_str(), golden.size(), PLAYframe, gr_retraces);
        stop("golden", 1);
        return;
    }
    const std::string &want = golden[golden_line++];
    if (want == got) return;
    std::vector<std::string> w = fields(want), g = fields(got);
    std::vector<std::string> differ;
    const char *names[5] = {"line", "frame", "retrace", "state", "frame buffer"};
    for (size_t i = 1; i < 5; ++i)
        if (i >= w.size() || i >= g.size() || w[i] != g[i]) differ.push_back(std::string("the ") + names[i]);
    std::string what;
    for (size_t i = 0; i < differ.size(); ++i)
        what += (i == 0 ? "" : i + 1 == differ.size() ? " and " : ", ") + differ[i];
    what += differ.size() > 1 ? " differ" : " differs";
    std::fprintf(stderr,
                 "golden %s: first difference at line %zu, frame %u, retrace %u (%s)\n"
                 "  expected: %s\n  got:      %s\n  now:%s\n",
                 opt.golden.c_str(), golden_line - 1, PLAYframe, gr_retraces, what.c_str(), want.c_str(),
                 got.c_str(), trace_values(true).c_str());
    stop("golden", 1);
}

void write_frame() {
    // Hashing the bitmap costs more than the frame itself; only when asked.
    if (hashes_out || !opt.golden.empty()) {
        std::string line = hash_line();
        if (hashes_out) std::fprintf(hashes_out, "%s\n", line.c_str());
        compare_golden(line);
    }
    if (trace_out) std::fprintf(trace_out, "%lu %u %u%s\n", lines, PLAYframe, gr_retraces, trace_values().c_str());
    ++lines;
    if (PLAYframe > 0) ++result.frames;
}

// The end of a pass of the mode loop: the handler has done this pass's work.
void pass_end() {
    if (MODE == 2 && GAMEm == 1 && !started) {
        if (opt.cavern >= 0) {
            // The cheat-mode cavern change, without cheat mode.
            LEVEL = static_cast<u8>(opt.cavern);
            ChangeLevelCheat();
            last_retrace = gr_retraces;
        }
        started = true;
        start_level = LEVEL;
        last_frame = -1;
    }
    if (started && MODE == 2 && static_cast<long long>(PLAYframe) != last_frame) {
        last_frame = PLAYframe;
        write_frame();
        if (!result.stop.empty()) return;
    }
    if (started && MODE == 2) {
        if ((opt.until & UNTIL_COMPLETED) && (GAMEm == 3 || GAMEm == 5 || LEVEL != start_level))
            return stop("completed", 0);
        if ((opt.until & UNTIL_DEAD) && (cPOBBYm == 6 || GAMEm == 2)) return stop("dead", 0);
        if ((opt.until & UNTIL_OVER) && GAMEm == 4) return stop("over", 0);
        if ((opt.until & UNTIL_ENDING) && GAMEm == 5) return stop("ending", 0);
        if ((opt.until & UNTIL_PAUSED) && GAMEm == 1 && PAUSE == 1) return stop("paused", 0);
    }
    if (opt.frames && result.frames >= opt.frames) return stop("frames", 0);
    // A game started directly ends the run when it is left (Esc, or the end
    // of the game-over or ending sequence): the title would run for ever.
    if (started && opt.cavern >= 0 && MODE != 2) return stop("left the game", 0);
    // The program quits after this pass by itself: keep its last picture.
    if (gr_keys[GRK_F10] || gr_quit_request) stop("quit", 0);
}
}  // namespace

bool sim_watch_begin(const SimOptions &o, FILE *stdout_file) {
    opt = o;
    real_stdout = stdout_file;
    if (!opt.golden.empty()) {
        std::ifstream in(opt.golden);
        if (!in) {
            std::perror(opt.golden.c_str());
            return false;
        }
        std::string l;
        while (std::getline(in, l))
            if (!l.empty() && l[0] != '#') golden.push_back(l);
    }
    hashes_out = open_out(opt.hashes);
    if (!opt.hashes.empty() && !hashes_out) return false;
    if (hashes_out) std::fprintf(hashes_out, "# line frame retrace state frame-buffer\n");
    trace_out = open_out(opt.trace);
    if (!opt.trace.empty() && !trace_out) return false;
    if (trace_out) {
        std::fprintf(trace_out, "# line frame retrace");
        for (const std::string &v : opt.vars) std::fprintf(trace_out, " %s", v.c_str());
        std::fprintf(trace_out, "\n");
    }
    return true;
}

void sim_watch_sample() {
    if (busy || !result.stop.empty()) return;
    busy = true;
    if (first_sample) {
        first_sample = false;
        last_retrace = gr_retraces;
        if (opt.cavern >= 0) MODE = 2;   // past the loading screen and the title
    } else {
        // A sample at the retrace of the one before is the mode loop's own, at
        // the end of a pass: waits always move to a new retrace.
        bool same = gr_retraces == last_retrace;
        last_retrace = gr_retraces;
        // A paused game runs the loop without waiting; it can only be resumed
        // by a change due at this very retrace.
        if (same && !replay_due_this_retrace() && ++spin > opt.spin_limit) {
            std::fprintf(stderr, "grottan-sim: %lu key samples without a retrace; the game waits for a key "
                                 "the script never gives (paused?)\n", spin);
            stop("spin", 3);
        }
        if (!same) spin = 0;
        if (opt.retraces && gr_retraces >= opt.retraces) stop("retraces", 0);
        // A run the script never ends (the title and the demo take turns for
        // ever) is given up in the end.
        if (opt.retrace_limit && gr_retraces >= opt.retrace_limit) {
            std::fprintf(stderr, "grottan-sim: %lu retraces and nothing stopped the run\n", opt.retrace_limit);
            stop("retrace limit", 3);
        }
        if (same && result.stop.empty()) pass_end();
    }
    busy = false;
}

SimResult sim_watch_end() {
    if (!result.snap.taken) take_snapshot();
    if (result.status == 0 && !opt.golden.empty() && golden_line < golden.size() && result.stop != "golden") {
        std::fprintf(stderr, "golden %s: the run stopped after line %lu; the golden goes on to line %zu\n",
                     opt.golden.c_str(), lines ? lines - 1 : 0, golden.size() - 1);
        result.status = 1;
    }
    if (result.status == 0 && opt.until) {
        bool met = result.stop == "completed" || result.stop == "dead" || result.stop == "over" ||
                   result.stop == "ending" || result.stop == "paused";
        if (!met) result.status = 4;
    }
    if (hashes_out && hashes_out != real_stdout) std::fclose(hashes_out);
    if (trace_out && trace_out != real_stdout) std::fclose(trace_out);
    if (hashes_out == real_stdout || trace_out == real_stdout) std::fflush(real_stdout);
    return result;
}
