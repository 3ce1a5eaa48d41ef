// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-render-bench: what the drawing of one frame costs, piece by piece,
// on the caverns of a level set (default: set0.lev beside the program).
//   grottan-render-bench [--data DIR] [benchmark options]
#include <benchmark/benchmark.h>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#include "data/cavern.h"
#include "data/levels.h"
#include "first_frame.h"
#include "render/render.h"

namespace {

int cavern_arg(const benchmark::State &st) { return static_cast<int>(st.range(0)); }

void BM_FirstFrame(benchmark::State &st) {
    for (auto _ : st) rf_draw_cavern(cavern_arg(st));
}

void BM_CavernMap(benchmark::State &st) {
    rf_draw_cavern(cavern_arg(st));
    for (auto _ : st) DrawCurrentLevel();
}

// The static items redrawn in every frame of play.
void BM_Furniture(benchmark::State &st) {
    rf_draw_cavern(cavern_arg(st));
    for (auto _ : st) {
        DrawKeys();
        DrawConv();
        DrawSwitches();
        DrawExit();
    }
}

void BM_Panel(benchmark::State &st) {
    rf_draw_cavern(cavern_arg(st));
    for (auto _ : st) {
        cAIRp = 8;  // keep the air from running out over many iterations
        DrawAir();
        DrawLives();
        PrintScore();
    }
}

void BM_MinerSprite(benchmark::State &st) {
    rf_draw_cavern(cavern_arg(st));
    for (auto _ : st) {
        RemovePobby();
        ClearPobbyCol();
        PutPobby();
    }
}

void BM_NamePlate(benchmark::State &st) {
    rf_draw_cavern(cavern_arg(st));
    for (auto _ : st) DrawTPlate();
}

}  // namespace

BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(19);
BENCHMARK(BM_CavernMap)->Arg(0)->Arg(19);
BENCHMARK(BM_Furniture)->Arg(0);
BENCHMARK(BM_Panel)->Arg(0);
BENCHMARK(BM_MinerSprite)->Arg(0);
BENCHMARK(BM_NamePlate)->Arg(0);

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
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        data = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "./x";
        data = data.substr(0, data.rfind('/'));
    }
    rf_load_graphics(data.c_str());
    if (!rf_load_levels((data + "/set0.lev").c_str())) return 1;
    rf_open_display();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
