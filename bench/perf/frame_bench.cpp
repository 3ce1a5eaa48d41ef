// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-perf-bench: what the game's own work costs per frame, over the
// headless back end (its waits cost nothing, so the figures are the drawing
// and the game logic alone).
//   grottan-perf-bench [--data DIR] [benchmark options]
// DIR holds set0.lev and gfxdata/ (default: the directory of the program).
//
//   BM_PlayFrame/N      one frame of play (PlayGame) in cavern N, SPEED 0,
//                       the miner walking and jumping to a fixed pattern
//   BM_CavernRedraw/N   a cavern start: CopyLevelInfo and the full redraw
//   BM_DemoFrame/N      one frame of the attract-mode demo in cavern N
//   BM_DemoPass         one pass of the demo handler, its cavern changes included
//   BM_TitlePass        one pass of the title's piano phase (DoPiano)
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace {

// The headless back end logs every sound call; long runs would grow the log.
void drop_sound_log(uint64_t i) {
    if ((i & 1023) == 0) hl_clear_sound_log();
}

void release_keys() {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
}

// A fresh game in cavern n, the way the cheat-mode cavern change starts it.
void start_cavern(int n) {
    hl_reset();
    release_keys();
    gr_gfx_init();
    MODE = 2;
    SPEED = 0;
    CHEAT = 0;
    cheat_lives = 3;
    GameSetup();
    LEVEL = static_cast<u8>(n);
    ChangeLevelCheat();
}

// Walk right, jump right, walk left, jump left, stand: a 96-frame loop that
// keeps the miner moving over the floor he starts on.
void pattern_keys(uint64_t frame) {
    const unsigned f = static_cast<unsigned>(frame % 96);
    const bool right = f < 35, left = f >= 35 && f < 70;
    const bool jump = (f >= 30 && f < 35) || (f >= 65 && f < 70);
    hl_set_key(GRK_P, right);
    hl_set_key(GRK_O, left);
    hl_set_key(GRK_SPACE, jump);
}

void BM_PlayFrame(benchmark::State &st) {
    const int n = static_cast<int>(st.range(0));
    start_cavern(n);
    uint64_t frame = 0, restarts = 0;
    for (auto _ : st) {
        // A death, a completed cavern or a cavern change leaves play: start
        // the cavern again, outside the measured time.
        if (GAMEm != 1 || LEVEL != n || MODE != 2 || PAUSE != 0) {
            st.PauseTiming();
            start_cavern(n);
            ++restarts;
            st.ResumeTiming();
        }
        pattern_keys(frame);
        PlayGame();
        drop_sound_log(++frame);
    }
    st.counters["restarts"] = static_cast<double>(restarts);
}

void BM_CavernRedraw(benchmark::State &st) {
    const int n = static_cast<int>(st.range(0));
    start_cavern(n);
    uint64_t i = 0;
    for (auto _ : st) {
        RestartCavern();
        drop_sound_log(++i);
    }
}

void BM_DemoFrame(benchmark::State &st) {
    hl_reset();
    release_keys();
    gr_gfx_init();
    SPEED = 0;
    KWARN = 0;
    MODE = 1;
    DEMOm = 0;
    DoDemo();
    LEVEL = static_cast<u8>(st.range(0));
    DemoSetup();
    uint64_t i = 0;
    for (auto _ : st) {
        DEMOp = 0;   // stay in this cavern
        RunDemo();
        drop_sound_log(++i);
    }
}

void BM_DemoPass(benchmark::State &st) {
    hl_reset();
    release_keys();
    gr_gfx_init();
    SPEED = 2;   // the default speed: 61 frames a cavern, then the next one
    KWARN = 0;
    MODE = 1;
    DEMOm = 0;
    uint64_t i = 0;
    for (auto _ : st) {
        DoDemo();
        drop_sound_log(++i);
    }
}

void BM_TitlePass(benchmark::State &st) {
    hl_reset();
    release_keys();
    gr_gfx_init();
    MODE = 0;
    TITLEm = 0;
    Titles();   // the set-up pass
    uint64_t i = 0;
    for (auto _ : st) {
        TITLEidle = gr_retraces;   // nobody idles: the piano phase goes on
        DoPiano();
        drop_sound_log(++i);
    }
    if (TITLEm != 1) st.SkipWithError("the title left its piano phase");
}

void all_caverns(benchmark::internal::Benchmark *b) {
    for (int n = 0; n < NUM_CAVERNS; ++n) b->Arg(n);
}

}  // namespace

BENCHMARK(BM_PlayFrame)->Apply(all_caverns);
BENCHMARK(BM_CavernRedraw)->Apply(all_caverns);
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(13)->Arg(18);
BENCHMARK(BM_DemoPass);
BENCHMARK(BM_TitlePass);

int main(int argc, char **argv) {
    std::string data;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--data") == 0) {
            data = argv[i + 1];
            for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    if (data.empty()) {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        data = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "./x";
        data = data.substr(0, data.rfind('/'));
    }
    // The loaders read relative names, as the game does from its own directory.
    if (chdir(data.c_str()) != 0) {
        std::fprintf(stderr, "grottan-perf-bench: no directory %s\n", data.c_str());
        return 1;
    }
    std::strcpy(dataname, "set0.lev");
    loadgfx();
    loadgame();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
