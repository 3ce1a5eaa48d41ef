// SPDX-License-Identifier: GPL-3.0-or-later
// Whole headless runs of the program: the loading screen, the title and its
// ways out, the idle move to the scroller and the demo.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace {
struct Sample {
    u32 retrace;
    u8 mode, title, demo, level, demop, prefs;
};
std::vector<Sample> trace;
void (*extra_hook)(const Sample &) = nullptr;

void record(u32 retrace) {
    trace.push_back({retrace, MODE, TITLEm, DEMOm, LEVEL, DEMOp, PREFSm});
    if (extra_hook) extra_hook(trace.back());
}

struct Hold {
    u32 from, to;
    int key;
};

// Runs the program from its start over a fresh data directory with these
// keys, until F10 or the quit at `quit_at`; returns its status.
int run_program(const std::vector<Hold> &keys, u32 quit_at, void (*hook)(const Sample &) = nullptr) {
    fx_reset();
    for (int level = 0; level < NUM_CAVERNS; ++level) fx_plain_cavern(level);
    const std::string dir = fx_data_dir();
    std::string exe = dir + "/grottan";
    char here[4096];
    if (!getcwd(here, sizeof here)) return -1;
    hl_reset();
    trace.clear();
    extra_hook = hook;
    for (const Hold &h : keys) hl_key_hold(h.from, h.to, h.key);
    hl_set_retrace_hook(record);
    hl_set_quit_at(quit_at);
    char *argv[] = {&exe[0], nullptr};
    const int status = GrottanMain(1, argv);
    hl_set_retrace_hook(nullptr);
    extra_hook = nullptr;
    if (chdir(here) != 0) return -1;
    return status;
}

// The first retrace from `after` on at which the condition holds, or 0.
template <typename F>
u32 first(F cond, u32 after = 0) {
    for (const Sample &s : trace)
        if (s.retrace >= after && cond(s)) return s.retrace;
    return 0;
}

// Sound calls as "op arg" from retrace `after` on.
std::vector<std::string> sounds_from(u32 after) {
    std::vector<std::string> out;
    for (const HlSound &s : hl_sound_log())
        if (s.retrace >= after && s.op != "jump" && s.op != "jump2")
            out.push_back(s.op + " " + std::to_string(s.arg));
    return out;
}

u32 retrace_of(const std::string &op, long arg, u32 after) {
    for (const HlSound &s : hl_sound_log())
        if (s.retrace >= after && s.op == op && s.arg == arg) return s.retrace;
    return 0;
}
}  // namespace

TEST(ModeLoop, LoadingScreenWaitsForAKeyThenTheTitleBuildsItself) {
    ASSERT_EQ(run_program({{300, 302, GRK_SPACE}, {400, 402, GRK_F10}}, 1000), 0);
    const u32 title = first([](const Sample &s) { return s.mode == 0; });
    EXPECT_GE(title, 301u) << "the loading screen stays until the key";
    EXPECT_LE(title, 303u);
    EXPECT_EQ(retrace_of("playmod", 13, 0), title - 1) << "the title starts its tune on its first pass";
}

TEST(ModeLoop, TitleKeysLeadToAGameOrThePreferences) {
    struct Case {
        const char *name;
        std::vector<Hold> keys;   // after the loading screen has been left
        bool game, prefs;
    };
    const Case cases[] = {
        {"Enter", {{60, 62, GRK_ENTER}}, true, false},
        {"F1", {{60, 120, GRK_F1}}, false, true},
        {"F1 and Enter together", {{60, 62, GRK_F1}, {60, 62, GRK_ENTER}}, true, false},
        {"nothing", {}, false, false},
    };
    for (const Case &c : cases) {
        std::vector<Hold> keys = c.keys;
        keys.push_back({2, 8, GRK_SPACE});
        keys.push_back({300, 302, GRK_F10});
        ASSERT_EQ(run_program(keys, 1000), 0) << c.name;
        EXPECT_EQ(first([](const Sample &s) { return s.mode == 2; }) != 0, c.game) << c.name;
        EXPECT_EQ(retrace_of("playmod", 18, 0) != 0, c.prefs) << c.name << ": preferences tune";
        if (c.prefs) {
            EXPECT_EQ(TITLEm, 4) << "F1 still held does nothing on the preferences screen";
            EXPECT_EQ(PREFSm, 1);
        }
        if (!c.game && !c.prefs) {
            EXPECT_EQ(TITLEm, 1) << "the title waits";
        }
    }
}

TEST(ModeLoop, KeysStillHeldFromAGameMeetTheTitle) {
    // Enter still down when Esc leaves the game starts the next game on the
    // title's second pass; Esc alone does nothing on the title.
    struct Case {
        const char *name;
        std::vector<Hold> keys;
        bool next_game;
    };
    const Case cases[] = {
        {"Enter", {{200, 203, GRK_ESC}, {200, 400, GRK_ENTER}}, true},
        {"Esc", {{200, 400, GRK_ESC}}, false},
    };
    for (const Case &c : cases) {
        std::vector<Hold> keys = c.keys;
        keys.push_back({2, 8, GRK_SPACE});
        keys.push_back({60, 62, GRK_ENTER});
        keys.push_back({500, 502, GRK_F10});
        ASSERT_EQ(run_program(keys, 2000), 0) << c.name;
        const u32 game = first([](const Sample &s) { return s.mode == 2; });
        ASSERT_NE(game, 0u) << c.name;
        const u32 left = first([](const Sample &s) { return s.mode == 0; }, game);
        ASSERT_GE(left, 200u) << c.name;
        const u32 built = retrace_of("playmod", 13, left - 1);
        ASSERT_NE(built, 0u) << c.name;
        const u32 again = first([](const Sample &s) { return s.mode == 2; }, left);
        if (c.next_game) {
            ASSERT_NE(again, 0u) << c.name;
            std::vector<std::string> after = sounds_from(built);
            while (!after.empty() && after.front() != "playmod 13") after.erase(after.begin());
            ASSERT_GE(after.size(), 4u);
            EXPECT_EQ(after[0], "playmod 13");
            EXPECT_EQ(after[1], "unmute 0");
            EXPECT_EQ(after[2], "stopmod 0") << "Enter seen on the first piano pass";
            EXPECT_EQ(after[3], "playmod 0") << "the next game's tune";
            // The set-up waits three retraces (two palettes, one frame), the piano pass one.
            EXPECT_EQ(retrace_of("stopmod", 0, built + 1), built + 4);
        } else {
            EXPECT_EQ(again, 0u) << c.name;
            EXPECT_EQ(MODE, 0);
            EXPECT_EQ(TITLEm, 1);
        }
    }
}

namespace {
// Leaves the demo with Space in its fourth cavern, then quits from the title.
void demo_hook(const Sample &s) {
    static bool seen_demo = false;
    if (s.retrace <= 1) seen_demo = false;
    if (s.mode == 1) seen_demo = true;
    if (s.mode == 1 && s.level == 3 && s.demop == 5) hl_set_key(GRK_SPACE, true);
    if (s.mode == 0 && seen_demo) {
        hl_set_key(GRK_SPACE, false);
        if (s.title == 1) hl_set_key(GRK_F10, true);
    }
}
}  // namespace

TEST(ModeLoop, IdleTitleScrollsThenShowsTheDemoUntilAKey) {
    ASSERT_EQ(run_program({{2, 8, GRK_SPACE}}, 20000, demo_hook), 0);
    ASSERT_LT(trace.back().retrace, 20000u) << "the run ended by F10 from the title";

    // 1,200 retraces without a key (Space was let go at 8), then the scroller.
    const u32 scroll = first([](const Sample &s) { return s.mode == 0 && s.title == 2; });
    ASSERT_NE(scroll, 0u);
    EXPECT_GE(scroll, 8u + 1200u);
    EXPECT_LE(scroll, 8u + 1202u);

    // 2,320 passes of one retrace each, then the demo with the game's tune.
    int scrolling = 0;
    for (const Sample &s : trace) scrolling += s.mode == 0 && s.title == 3;
    EXPECT_EQ(scrolling, 2320);
    const u32 demo = first([](const Sample &s) { return s.mode == 1; });
    EXPECT_EQ(retrace_of("playmod", 0, scroll), demo - 1) << "tune asked for at the hand-over";

    // The caverns in order, 61 frames each.
    std::vector<int> order, frames;
    for (const Sample &s : trace) {
        if (s.mode != 1 || s.demo == 0) continue;
        if (order.empty() || order.back() != s.level) {
            order.push_back(s.level);
            frames.push_back(0);
        }
        if (s.demop > frames.back()) frames.back() = s.demop;
    }
    ASSERT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(frames[0], 61);
    EXPECT_EQ(frames[1], 61);
    EXPECT_EQ(frames[2], 61);

    // Space ends the demo at the end of the pass; the title builds itself again.
    const u32 pressed = first([](const Sample &s) { return s.mode == 1 && s.level == 3 && s.demop == 5; });
    const u32 back = first([](const Sample &s) { return s.mode == 0; }, demo);
    EXPECT_GT(back, pressed);
    EXPECT_LE(back, pressed + 3 + 1) << "within the pass of SPEED + 1 retraces";
    EXPECT_NE(retrace_of("stopmod", 0, pressed), 0u);
    EXPECT_NE(retrace_of("playmod", 13, back - 1), 0u);
}

TEST(ModeLoop, AKeyOnTheTitleStartsTheIdleCountAgain) {
    ASSERT_EQ(run_program({{2, 8, GRK_SPACE}, {600, 602, GRK_H}}, 1700), 0);
    EXPECT_EQ(first([](const Sample &s) { return s.mode == 0 && s.title == 2; }), 0u)
        << "not yet 1,200 retraces after the key";
    EXPECT_EQ(TITLEm, 1);
}
