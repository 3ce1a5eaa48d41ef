// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program played from a virtual pad alone: the loading screen, the
// title, pause and back, and every cavern to the ending, with no key
// touched. The pad is moved at each key sample, just before it is read.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include "flow/game.h"
#include "pad/virtual_pad.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "support/child.h"
#include "support/fixture.h"

namespace {

// A scratch directory of links to the built data, so the build's settings
// file is neither read nor written.
std::string DataDir() {
    const char *b = std::getenv("GROTTAN_BUILD_DIR");
    const std::string build = b ? b : ".";
    char tmpl[] = "/tmp/grottan-padgame-XXXXXX";
    if (!mkdtemp(tmpl)) return "";
    const std::string dir = tmpl;
    for (const char *f : {"gfxdata", "set0.lev", "pick.wav", "jump.wav", "die.wav", "game.mid"})
        if (symlink((build + "/" + f).c_str(), (dir + "/" + f).c_str()) != 0) return "";
    return dir;
}

void RunProgram(const std::string &dir, std::vector<std::string> args) {
    std::string exe = dir + "/grottan";
    std::vector<char *> argv{&exe[0]};
    for (auto &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    hl_set_quit_at(400000);   // whatever goes wrong, the run ends
    GrottanMain(static_cast<int>(argv.size()) - 1, argv.data());
}

// ---- a player's steps --------------------------------------------------------

struct Step {
    const char *what;
    std::function<void(VirtualPad &)> hold;   // from the step's first sample (nullptr: nothing)
    std::function<bool()> done;               // the step is over at the first sample this holds
    int samples;                              // it must be by then; without `done` it lasts this long
    std::function<bool()> keep;               // must hold at every sample of the step (nullptr: no rule)
};

std::vector<Step> steps;
size_t step_at;
int step_samples;
VirtualPad *player;
std::string failed;

void TakeSteps() {
    while (step_at < steps.size()) {
        const Step &s = steps[step_at];
        if (step_samples > 0) {
            if (s.keep && !s.keep()) {
                failed = std::string(s.what) + ": broken after " + std::to_string(step_samples) + " samples";
            } else if (s.done ? s.done() : step_samples >= s.samples) {
                ++step_at;
                step_samples = 0;
                continue;
            } else if (step_samples >= s.samples) {
                failed = std::string(s.what) + ": not done in " + std::to_string(s.samples) + " samples";
            }
            if (!failed.empty()) step_at = steps.size();
        }
        if (step_at >= steps.size()) break;
        if (step_samples++ == 0) {
            player->Rest();
            if (s.hold) s.hold(*player);
        }
        break;
    }
    if (step_at >= steps.size()) gr_quit_request = 1;   // seen even while paused
    ReadPads();
}

// ---- a whole game from the cavern replays ---------------------------------------

ReplayScript routes[20];
bool ending_seen, text_seen;
u32 text_score;
int caverns_done;
u8 last_gamem;

bool LoadRoutes() {
    for (int c = 0; c < 20; ++c) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/%02d.keys", GROTTAN_SOLUTIONS_DIR, c);
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string err;
        routes[c] = ReplayScript();
        if (text.empty() || !replay_parse(text, routes[c], err)) return false;
    }
    return true;
}

// The replays hold O, P and Space by frame of play; the pad plays them, in
// even caverns O on the stick and P on the D-pad, in odd ones the other way.
void PlayThePad() {
    VirtualPad &p = *player;
    p.Rest();
    if (MODE == 3) p.Button(p.layout().start, true);                        // leave the loading screen
    if (MODE == 0 && TITLEm == 1 && !ending_seen) p.Button(p.layout().start, true);   // start the game
    if (MODE == 2 && GAMEm == 1 && LEVEL < 20) {
        bool held[GRK_COUNT] = {};
        for (const ReplayEvent &e : routes[LEVEL].events)
            if (e.by_frame && e.at <= PLAYframe) held[e.key] = e.down;
        const bool even = LEVEL % 2 == 0;
        if (held[GRK_O]) even ? p.StickX(SDL_JOYSTICK_AXIS_MIN) : p.Dpad(-1);
        if (held[GRK_P]) even ? p.Dpad(+1) : p.StickX(SDL_JOYSTICK_AXIS_MAX);
        if (held[GRK_SPACE]) p.Button(p.layout().south, true);
    }
    if (MODE == 2 && GAMEm == 3 && last_gamem != 3) ++caverns_done;
    last_gamem = GAMEm;
    if (MODE == 2 && GAMEm == 5 && LASTm >= 1) ending_seen = true;
    if (ending_seen && LASTm == 3 && !text_seen) {
        text_seen = true;
        text_score = SCORE;
    }
    if (text_seen || (MODE == 2 && GAMEm == 4)) hl_set_quit_at(hl_retraces() + 1);
    ReadPads();
}

std::string ReadFile(const std::string &path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PadButtons, StartLeavesTheLoadingScreenStartsAGameAndResumesAPause) {
    fx_reset();
    const std::string dir = DataDir();
    ASSERT_FALSE(dir.empty());
    PadLayer layer;
    VirtualPad pad(kKernelPad);
    const PadLayout &l = kKernelPad;
    auto press = [](int button) { return [button](VirtualPad &p) { p.Button(button, true); }; };
    auto paused = [] { return PAUSE == 1; };
    steps = {
        {"Start leaves the loading screen", press(l.start), [] { return MODE == 0; }, 200, nullptr},
        {"the title comes up", nullptr, [] { return TITLEm == 1; }, 2000, nullptr},
        {"Start starts a game", press(l.start), [] { return MODE == 2 && GAMEm == 1; }, 100, nullptr},
        {"a little play", nullptr, [] { return PLAYframe >= 10; }, 500, [] { return MODE == 2; }},
        {"the west button pauses", press(l.west), paused, 40, nullptr},
        {"let go, still paused", nullptr, nullptr, 30, paused},
        {"the north button is a pause button too: no going on", press(l.north), nullptr, 30, paused},
        {"let go again", nullptr, nullptr, 10, paused},
        {"Start goes on", press(l.start), [] { return PAUSE == 0; }, 40, nullptr},
        {"play goes on", nullptr, nullptr, 30, [] { return PAUSE == 0 && MODE == 2; }},
        {"Back leaves for the title", press(l.back), [] { return MODE == 0; }, 40, nullptr},
    };
    step_at = 0;
    step_samples = 0;
    failed.clear();
    player = &pad;
    hl_set_sample_hook(TakeSteps);
    RunProgram(dir, {});
    EXPECT_EQ(failed, "");
    EXPECT_EQ(step_at, steps.size());
    EXPECT_EQ(MODE, 0);
}

TEST(PadWholeGame, EveryCavernFromAPadAloneFromTheLoadingScreenToTheEnding) {
    fx_reset();
    ASSERT_TRUE(LoadRoutes());
    const std::string dir = DataDir();
    ASSERT_FALSE(dir.empty());
    const std::string rec = dir + "/pad.keys";
    {
        PadLayer layer;
        VirtualPad pad(kKernelPad);   // its triggers resting at the ends of their axes all along
        player = &pad;
        ending_seen = text_seen = false;
        caverns_done = 0;
        last_gamem = 0;
        hl_set_sample_hook(PlayThePad);
        RunProgram(dir, {"--record", rec});
        replay_clear();
    }
    EXPECT_GE(caverns_done, 1) << "the first cavern's exit reached";
    EXPECT_EQ(caverns_done, 19) << "and every other but the last, which leads into the ending";
    ASSERT_TRUE(text_seen) << "the ending's text shown; furthest cavern " << static_cast<int>(LEVEL);

    // The pad went into the key snapshot, so the recording holds the game's
    // keys and plays the same game back with no pad at all.
    const std::string text = ReadFile(rec);
    EXPECT_NE(text.find(" +ENTER"), std::string::npos);
    EXPECT_NE(text.find(" +SPACE"), std::string::npos);
    EXPECT_NE(text.find(" +O"), std::string::npos);
    EXPECT_NE(text.find(" +P"), std::string::npos);
    const u32 score = text_score;
    ChildResult back = run_child([&] {
        hl_reset();
        ending_seen = text_seen = false;
        hl_set_sample_hook([] {
            if (MODE == 2 && GAMEm == 5 && LASTm >= 1) ending_seen = true;
            if (ending_seen && LASTm == 3 && !text_seen) {
                text_seen = true;
                std::fprintf(stderr, "[ending %u]", SCORE);
                hl_set_quit_at(hl_retraces() + 1);
            }
        });
        RunProgram(dir, {"--play", rec});
    });
    EXPECT_EQ(back.status, 0);
    EXPECT_NE(back.err.find("[ending " + std::to_string(score) + "]"), std::string::npos) << back.err;
}
