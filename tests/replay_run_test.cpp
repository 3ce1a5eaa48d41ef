// SPDX-License-Identifier: GPL-3.0-or-later
// Recording a run and playing it back through the whole program.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>
#include "data/levels.h"
#include "flow/game.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "shell/state_dump.h"
#include "support/child.h"
#include "support/fixture.h"

namespace {
uint64_t digest;
u32 most_frames;   // the longest stretch of play seen

// Every retrace folds the whole state and the bitmap into one digest, so two
// runs agree only if they agree at every retrace. The front end is skipped:
// once the loading screen has given way, the game is started directly.
void watch_retrace(u32 r) {
    if (MODE == 0 && r >= 60) MODE = 2;
    const uint64_t p = 1099511628211ull;
    digest = (digest ^ state_hash()) * p;
    digest = (digest ^ frame_hash()) * p;
    digest = (digest ^ r) * p;
    if (MODE == 2 && PLAYframe > most_frames) most_frames = PLAYframe;
}

struct MainRun {
    int status;
    std::string digest;   // "<hex> <retraces>"
    std::string err;
    unsigned long frames;   // frames of play the run reached
};

MainRun run_main(const std::string &dir, std::vector<std::string> args, const std::function<void()> &keys) {
    ChildResult c = run_child([&] {
        hl_reset();
        keys();
        digest = 14695981039346656037ull;
        most_frames = 0;
        hl_set_retrace_hook(watch_retrace);
        std::string exe = dir + "/grottan";
        std::vector<char *> argv{&exe[0]};
        for (auto &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        GrottanMain(static_cast<int>(argv.size()) - 1, argv.data());
        std::printf("[digest %016llx %u] [frames %u]", static_cast<unsigned long long>(digest), hl_retraces(),
                    most_frames);
    });
    MainRun r{c.status, "", c.err, 0};
    size_t fr = c.out.find("[frames ");
    if (fr != std::string::npos) r.frames = std::stoul(c.out.substr(fr + 8));
    size_t at = c.out.find("[digest ");
    if (at != std::string::npos) r.digest = c.out.substr(at + 8, c.out.find(']', at) - at - 8);
    return r;
}

std::string read_file(const std::string &path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string fixture_dir() {
    fx_reset();
    fx_plain_cavern(0);
    return fx_data_dir();
}

// Leave the loading screen, walk right, jump, walk left, quit.
void play_keys() {
    hl_key_hold(20, 25, GRK_ENTER);
    hl_key_hold(80, 300, GRK_P);
    hl_key_hold(150, 160, GRK_SPACE);
    hl_key_hold(320, 420, GRK_O);
    hl_key_hold(600, 610, GRK_F10);
}
}  // namespace

TEST(ReplayRun, RecordingPlaysBackToTheSameRunAtEveryRetrace) {
    std::string dir = fixture_dir();
    std::string rec = dir + "/game.rep";
    MainRun recorded = run_main(dir, {"--record", rec}, play_keys);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_FALSE(recorded.digest.empty());
    EXPECT_GT(recorded.frames, 150u) << "the run got into the game";

    std::string text = read_file(rec);
    EXPECT_EQ(text.rfind("grottan-replay 1\nlevels ", 0), 0u) << text;
    for (const char *line : {"\n20 +ENTER\n", "\n25 -ENTER\n", "\n80 +P\n", "\n150 +SPACE\n",
                             "\n320 +O\n", "\n600 +F10\n", "\nspeed 2\n", "\nlives 3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;

    // Played back with other keys on the keyboard and other settings on
    // disk: the replay's keys and settings win.
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << std::string("\0\0\0\0\0\0\0\1", 8);
    MainRun played = run_main(dir, {"--play", rec}, [] {
        hl_key_hold(100, 500, GRK_O);
        hl_key_hold(200, 210, GRK_ESC);
    });
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.digest, recorded.digest);
    EXPECT_EQ(played.err, "") << "the level set is the same: no warning";

    // Without the keys the run is a different one, so the digest sees them.
    std::remove((dir + "/gr-conf.cfg").c_str());
    MainRun bare = run_main(dir, {}, [] { hl_key_hold(600, 610, GRK_F10); });
    EXPECT_NE(bare.digest, recorded.digest);

    // F10 on the real keyboard still quits a playback.
    MainRun quit = run_main(dir, {"--play", rec}, [] { hl_key_hold(300, 310, GRK_F10); });
    EXPECT_EQ(quit.status, 0);
    auto retraces = [](const std::string &d) { return std::stoul(d.substr(d.find(' ') + 1)); };
    EXPECT_LT(retraces(quit.digest), 320u) << quit.digest;
    EXPECT_GE(retraces(recorded.digest), 600u) << recorded.digest;
}

TEST(ReplayRun, AnotherLevelSetIsWarnedAboutAndABadFileStopsTheStart) {
    std::string dir = fixture_dir();
    std::string rep = dir + "/other.rep";
    std::ofstream(rep) << "grottan-replay 1\nlevels 00000000\n5 +F10\n";
    char expect[128];
    // The checksum of the fixture's level set, as the program computes it.
    std::string lev = read_file(dir + "/set0.lev");
    u32 h = 2166136261u;
    for (unsigned char c : lev) h = (h ^ c) * 16777619u;
    std::snprintf(expect, sizeof expect,
                  "Replay %s was recorded with another level set (levels 00000000, this one %08x)\n",
                  rep.c_str(), h);
    MainRun r = run_main(dir, {"--play", rep}, [] {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, expect);

    std::ofstream(rep) << "grottan-replay 1\n5 +F10\n6 +NOKEY\n";
    r = run_main(dir, {"--play", rep}, [] {});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, rep + ": line 3: unknown key \"NOKEY\"\n");
    EXPECT_EQ(r.digest, "") << "nothing runs";

    r = run_main(dir, {"--play", dir + "/none.rep"}, [] {});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Could not load " + dir + "/none.rep\n");
}

TEST(ReplayRun, KeysByFrameOfPlayAndBySampleWithinARetrace) {
    fx_reset();
    ReplayScript s;
    std::string err;
    // After frame 5 the script goes on with frame 2 of the next cavern start.
    ASSERT_TRUE(replay_parse("4 +O\n4.2 -O\nf3 +P\nf5 -P\nf2 +SPACE\n", s, err)) << err;
    replay_play_script(s);
    struct Step {
        u32 retrace;
        u8 mode;
        u32 frame;
        int o, p, space;   // expected states after the sample
    };
    const Step steps[] = {
        {1, 0, 0, 0, 0, 0},
        {3, 2, 0, 0, 0, 0},
        {4, 2, 1, 1, 0, 0},   // first sample at retrace 4
        {4, 2, 1, 1, 0, 0},   // second
        {4, 2, 1, 0, 0, 0},   // third: "4.2"
        {5, 0, 3, 0, 0, 0},   // frames count only while a game runs
        {6, 2, 2, 0, 0, 0},
        {7, 2, 3, 0, 1, 0},   // frame 3's waits see P down
        {8, 2, 4, 0, 1, 0},
        {9, 2, 5, 0, 0, 0},
        {10, 2, 6, 0, 0, 0},  // frame 2 has passed: wait for the next start
        {11, 2, 0, 0, 0, 0},  // a restart begins the count again
        {12, 2, 1, 0, 0, 0},
        {13, 2, 2, 0, 0, 1},
    };
    for (const Step &st : steps) {
        gr_retraces = st.retrace;
        MODE = st.mode;
        PLAYframe = st.frame;
        std::memset(gr_keys, 0, sizeof gr_keys);
        gr_keys[GRK_F10] = 0;
        gr_after_key_sample();
        EXPECT_EQ(gr_keys[GRK_O], st.o) << "retrace " << st.retrace << " frame " << st.frame;
        EXPECT_EQ(gr_keys[GRK_P], st.p) << "retrace " << st.retrace << " frame " << st.frame;
        EXPECT_EQ(gr_keys[GRK_SPACE], st.space) << "retrace " << st.retrace << " frame " << st.frame;
    }
    replay_clear();
}

TEST(ReplayRun, AReplaysSettingsAreForItsRunOnly) {
    std::string dir = fixture_dir();
    // The player's own: high score 50,000, speed 3, melody 1.
    const std::string own("\x50\xC3\0\0\3\0\1\1", 8);
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << own;
    std::string rep = dir + "/other.rep";
    std::ofstream(rep) << "grottan-replay 1\nspeed 0\nmelody 0\nhiscore 1200\nlives 9\n"
                          "20 +ENTER\n25 -ENTER\n200 +F10\n";
    MainRun played = run_main(dir, {"--play", rep}, [] {});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_GT(played.frames, 100u) << "the replay's game was played";
    EXPECT_EQ(read_file(dir + "/gr-conf.cfg"), own) << "the quit wrote the player's settings";

    // A recording afterwards starts from the player's settings too.
    std::string rec = dir + "/after.rep";
    MainRun recorded = run_main(dir, {"--record", rec}, [] { hl_key_hold(5, 10, GRK_F10); });
    EXPECT_EQ(recorded.status, 0);
    const std::string text = read_file(rec);
    for (const char *line : {"\nspeed 3\n", "\nmelody 1\n", "\nhiscore 50000\n", "\nlives 3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
}

TEST(ReplayRun, ARecordingThatCannotBeWrittenIsReportedOnce) {
    std::string dir = fixture_dir();
    struct Case {
        const char *what;
        std::string file;
        rlim_t size_limit;   // 0: none
    };
    const Case cases[] = {
        {"a device that is always full", "/dev/full", 0},
        {"a file that meets the size limit after its header", dir + "/limited.rep", 200},
        {"a directory", dir, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MainRun r = run_main(dir, {"--record", c.file}, [&] {
            if (c.size_limit) {
                struct rlimit lim = {c.size_limit, c.size_limit};
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            play_keys();
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_GT(r.frames, 150u) << "the game went on";
        EXPECT_EQ(r.err, "Could not record to " + c.file + "\n");
    }
}
