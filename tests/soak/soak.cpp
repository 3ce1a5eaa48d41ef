// SPDX-License-Identifier: GPL-3.0-or-later
// Long headless runs of the real program: the attract-mode demo, and a
// random player who goes through every cavern with the cheat keys. Each run
// checks that the program keeps coming back to a state that accepts keys
// and that its memory stays flat.
//
//   grottan-soak demo DATA_DIR RETRACES
//   grottan-soak play DATA_DIR FRAMES_OF_PLAY [SEED]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/shell.h"

namespace {
bool demo_run = true;
u32 limit = 0;              // retraces (demo) or frames of play (play)
u32 rng = 12345;
u32 frames_played = 0, last_frame = 0;
u32 last_ready = 0;         // last retrace in a state that accepts keys
u32 worst_gap = 0;
u32 caverns_seen = 0;
u32 demo_retraces = 0;     // retraces spent in the attract-mode demo
long rss_early = 0, rss_late = 0;
bool done = false;

// Longest a run may go without reaching a state that takes keys: the ending
// holds the screen longest (its tune runs about two minutes).
const u32 kMaxGap = 12000;

u32 next_random() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
}

long rss_kb() {
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void release_all() {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
}

bool accepts_keys() {
    return MODE == 3 || (MODE == 0 && TITLEm >= 1 && TITLEm <= 4) || MODE == 1 || (MODE == 2 && GAMEm == 1);
}

// The cheat code typed key by key, then cavern changes now and then.
const int code_keys[6] = {GRK_4, GRK_1, GRK_7, GRK_3, GRK_5, GRK_0};
int code_step = 0;
u32 hold_until = 0;

void play_step(u32 r) {
    if (MODE == 3 || (MODE == 0 && (r & 63) == 0)) {   // loading screen, title: start
        release_all();
        hl_set_key(MODE == 3 ? GRK_SPACE : GRK_ENTER, true);
        return;
    }
    if (MODE == 1) { hl_set_key(GRK_SPACE, (r & 31) == 0); return; }
    if (MODE != 2) return;
    if (r < hold_until) return;
    release_all();
    if (GAMEm != 1) return;
    if (code_step < 12 && !CHEAT) {                      // press, release, press...
        if (code_step % 2 == 0) { hl_set_key(code_keys[code_step / 2], true); hold_until = r + 4; }
        else hold_until = r + 4;
        ++code_step;
        return;
    }
    u32 roll = next_random() % 1000;
    if (CHEAT && roll < 3) {                             // another cavern
        u32 n = next_random() % 20;
        for (int b = 0; b < 5; ++b) hl_set_key(GRK_1 + b, (n >> b) & 1);
        hl_set_key(GRK_6, true);
        hold_until = r + 3;
        ++caverns_seen;
        return;
    }
    if (CHEAT && roll < 5) { hl_set_key(GRK_7, true); hl_set_key(GRK_8, true); hl_set_key(GRK_0, true); hold_until = r + 3; return; }
    if (roll < 7) { hl_set_key(GRK_A, true); hold_until = r + 5; return; }   // pause, resumed next
    if (roll < 8) { hl_set_key(GRK_H, true); hold_until = r + 1; return; }
    static const int moves[6][2] = {{GRK_O, 0}, {GRK_P, 0}, {GRK_SPACE, 0},
                                    {GRK_O, GRK_SPACE}, {GRK_P, GRK_SPACE}, {0, 0}};
    const int *m = moves[next_random() % 6];
    if (m[0]) hl_set_key(m[0], true);
    if (m[1]) hl_set_key(m[1], true);
    hold_until = r + 2 + next_random() % 30;
}

// While the game is paused no retrace passes; the mode loop still samples
// the keys, so the player resumes from here (pause keys up, another key down).
u32 samples_since_retrace = 0;
void on_sample() {
    if (++samples_since_retrace > 1000000) {
        std::fprintf(stderr, "soak: a million key samples without a retrace (MODE %d GAMEm %d PAUSE %d)\n",
                     MODE, GAMEm, PAUSE);
        std::exit(2);
    }
    if (MODE == 2 && PAUSE == 1) {
        for (int k = GRK_A; k <= GRK_G; ++k) hl_set_key(k, false);
        hl_set_key(GRK_SPACE, true);
    }
}

void hook(u32 r) {
    samples_since_retrace = 0;
    hl_clear_sound_log();   // the headless back end logs every sound; the soak needs none of it
    if (MODE == 1) ++demo_retraces;
    if (accepts_keys()) {
        if (r - last_ready > worst_gap) worst_gap = r - last_ready;
        last_ready = r;
    }
    if (PLAYframe != last_frame) { ++frames_played; last_frame = PLAYframe; }
    if (demo_run) {
        hl_set_key(GRK_SPACE, MODE == 3);   // leave the loading screen, then hands off
    } else {
        play_step(r);
    }
    u32 progress = demo_run ? r : frames_played;
    if (progress == limit / 10 && !rss_early) rss_early = rss_kb();
    if (progress >= limit && !done) {
        done = true;
        rss_late = rss_kb();
        release_all();
        hl_set_quit_at(r + 1);
    }
    if (r - last_ready > kMaxGap && !done) {
        std::fprintf(stderr, "soak: stuck for %u retraces (MODE %d GAMEm %d TITLEm %d)\n",
                     r - last_ready, MODE, GAMEm, TITLEm);
        std::exit(2);
    }
}
}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s demo|play DATA_DIR COUNT [SEED]\n", argv[0]);
        return 1;
    }
    demo_run = std::strcmp(argv[1], "demo") == 0;
    limit = static_cast<u32>(std::strtoul(argv[3], nullptr, 10));
    if (argc > 4) rng = static_cast<u32>(std::strtoul(argv[4], nullptr, 10)) | 1;
    std::string exe = std::string(argv[2]) + "/grottan";
    // Never write the real settings file of the data directory.
    std::string args0 = exe;
    hl_reset();
    hl_set_retrace_hook(hook);
    hl_set_sample_hook(on_sample);
    char *gargv[] = {&args0[0], nullptr};
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    int status = GrottanMain(1, gargv);
    std::fprintf(stderr, "soak %s: %u retraces, %u frames of play, %u cavern changes, worst wait %u, "
                 "%u in the demo, memory %ld kB -> %ld kB\n", argv[1], hl_retraces(), frames_played,
                 caverns_seen, worst_gap, demo_retraces, rss_early, rss_late);
    if (status != 0 || !done) return 3;
    if (rss_late - rss_early > 2048) {
        std::fprintf(stderr, "soak: memory grew by %ld kB\n", rss_late - rss_early);
        return 4;
    }
    if (!demo_run && frames_played < limit) return 5;
    if (demo_run && demo_retraces < limit / 2) return 6;   // the title must hand over to the demo
    return 0;
}
