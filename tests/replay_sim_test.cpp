// SPDX-License-Identifier: GPL-3.0-or-later
// The headless runner as a program: direct starts, frame-keyed scripts, stop
// conditions, outputs and the golden comparison.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "data/levels.h"
#include "support/fixture.h"

namespace {
struct SimRun {
    int status;
    std::string out, err;
};

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The runner is built beside the test binary.
std::string sim_path() {
    if (const char *b = std::getenv("GROTTAN_BUILD_DIR")) return std::string(b) + "/grottan-sim";
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "./x";
    return path.substr(0, path.rfind('/')) + "/grottan-sim";
}

SimRun run_sim(const std::string &dir, const std::string &args) {
    std::string out = dir + "/sim.out", err = dir + "/sim.err";
    std::string cmd = sim_path() + " --dir " + dir + " " + args + " >" + out + " 2>" + err;
    int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, read_file(out), read_file(err)};
}

using nlohmann::json;

// What "--state -" wrote: the stop, the retrace, the counts and hashes, and
// the game's variables under "state". Text that is not JSON, or a missing
// field read with at(), fails the test with an exception.
json state_of(const SimRun &r) { return json::parse(r.out); }

// Cavern 0: the plain box. Cavern 3: the same box with the miner further
// right. Cavern 5: a deadly block on the miner's way to the right.
std::string fixture_dir() {
    fx_reset();
    fx_plain_cavern(0);
    fx_plain_cavern(3);
    POBBYsx[3] = 96;
    fx_plain_cavern(5);
    map[5][14 * 32 + 10] = 5;
    EXITx[5] = 232;
    return fx_data_dir();
}

std::vector<std::vector<long>> table(const std::string &text) {
    std::vector<std::vector<long>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::vector<long> row;
        long v;
        while (w >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

TEST(Sim, HelpNamesTheOptions) {
    char tmpl[] = "/tmp/grottan-sim-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    SimRun r = run_sim(dir, "--help");
    EXPECT_EQ(r.status, 0);
    for (const char *o : {"--dir", "--keys", "--cavern", "--retraces", "--frames", "--until", "--state",
                          "--trace", "--vars", "--png", "--hashes", "--golden"})
        EXPECT_NE(r.out.find(o), std::string::npos) << o;
    EXPECT_EQ(run_sim(dir, "--cavern 20").status, 2);
    EXPECT_EQ(run_sim(dir, "--until sleeping").status, 2);
    EXPECT_EQ(run_sim(dir, "--vars NOSUCH").status, 2);
}

TEST(Sim, StartsInACavernWithoutCheatModeAndWritesStateAndPicture) {
    std::string dir = fixture_dir();
    SimRun r = run_sim(dir, "--cavern 3 --frames 5 --state - --png " + dir + "/shown.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Grottan BeOS"), std::string::npos) << "the game's banner goes to stderr";
    const json j = state_of(r);
    EXPECT_EQ(j.at("stop"), "frames");
    EXPECT_EQ(j.at("frames"), 5);
    const json &st = j.at("state");
    EXPECT_EQ(st.at("LEVEL"), 3);
    EXPECT_EQ(st.at("CHEAT"), 0);
    EXPECT_EQ(st.at("GAMEm"), 1);
    EXPECT_EQ(st.at("PLAYframe"), 5);
    EXPECT_EQ(st.at("cPOBBYx"), 96) << "cavern 3's own start, standing still";
    // The map a row a string, one digit a cell: the plain box's top wall,
    // then a wall cell and the empty inside.
    const json &map_rows = st.at("cMAP");
    ASSERT_EQ(map_rows.size(), 16u);
    EXPECT_EQ(map_rows[0], "33333333333333333333333333333333");
    EXPECT_EQ(map_rows[1].get<std::string>().substr(0, 8), "30000000");

    std::string png = read_file(dir + "/shown.png");
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian, after the signature and chunk head.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xf0", 8)) << "320 x 240";
}

TEST(Sim, FrameKeyedScriptActsOnItsFrame) {
    std::string dir = fixture_dir();
    std::ofstream(dir + "/right.keys") << "# walk right from frame 10\nf10 +P\n";
    SimRun r = run_sim(dir, "--cavern 0 --keys " + dir + "/right.keys --frames 14 --trace - --vars cPOBBYx");
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = table(r.out);   // line frame retrace cPOBBYx
    ASSERT_EQ(rows.size(), 15u) << r.out;
    long x0 = rows[0][3];
    for (const auto &row : rows) {
        if (row[1] < 10) {
            EXPECT_EQ(row[3], x0) << "frame " << row[1];
        } else {
            EXPECT_GT(row[3], x0) << "frame " << row[1];
        }
    }
    // Frames of play last SPEED + 1 = 3 retraces.
    EXPECT_EQ(rows[5][2] - rows[4][2], 3);
}

TEST(Sim, StopConditions) {
    std::string dir = fixture_dir();
    struct Case {
        const char *args;
        const char *keys;
        int status;
        const char *stop;
        long gamem;   // -1: not checked
    };
    const Case cases[] = {
        {"--cavern 0 --until completed", "f1 +P", 0, "completed", 3},
        {"--cavern 5 --until completed,dead", "f1 +P", 0, "dead", -1},
        {"--cavern 5 --until dead --frames 2", "f1 +P", 4, "frames", 1},
        {"--cavern 0 --retraces 40", "f1 +P", 0, "retraces", -1},
        // Paused, and nothing in the script to resume: the runner gives up.
        {"--cavern 0 --spin-limit 1000", "f5 +A", 3, "spin", 1},
        // No game, nothing to stop the loading screen: the limit ends it.
        {"--retrace-limit 500", "f5 +A", 3, "retrace limit", -1},
    };
    for (const Case &c : cases) {
        std::ofstream(dir + "/case.keys") << c.keys << "\n";
        SimRun r = run_sim(dir, "--frames 400 " + std::string(c.args) + " --keys " + dir + "/case.keys --state -");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        const json j = state_of(r);
        EXPECT_EQ(j.at("stop"), c.stop) << c.args;
        if (c.gamem >= 0) {
            EXPECT_EQ(j.at("state").at("GAMEm"), c.gamem) << c.args;
        }
        if (std::string(c.stop) == "retraces") {
            EXPECT_EQ(j.at("retrace"), 40) << c.args;
        }
    }
}

TEST(Sim, GoldenComparisonReportsTheFirstDifferingFrame) {
    std::string dir = fixture_dir();
    std::ofstream(dir + "/walk.keys") << "f3 +P\nf20 -P +O\n";
    const std::string run = "--cavern 0 --keys " + dir + "/walk.keys --frames 30 ";
    SimRun made = run_sim(dir, run + "--hashes " + dir + "/walk.golden");
    ASSERT_EQ(made.status, 0) << made.err;
    std::string golden = read_file(dir + "/walk.golden");
    EXPECT_EQ(run_sim(dir, run + "--golden " + dir + "/walk.golden").status, 0);

    // Change the state hash of line 12 and the frame-buffer hash of line 25.
    std::vector<std::string> lines;
    std::istringstream in(golden);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 32u);   // the comment, frame 0, frames 1-30
    auto flip = [](std::string &l, int field) {
        size_t pos = 0;
        for (int i = 0; i < field; ++i) pos = l.find(' ', pos) + 1;
        l[pos] = l[pos] == '0' ? '1' : '0';
    };
    flip(lines[13], 3);
    flip(lines[26], 4);
    std::string edited;
    for (auto &l : lines) edited += l + "\n";
    std::ofstream(dir + "/edited.golden") << edited;
    SimRun r = run_sim(dir, run + "--golden " + dir + "/edited.golden");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("first difference at line 12, frame 12, retrace "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(the state differs)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 25"), std::string::npos) << "only the first difference is reported";

    // A golden cut short, or one that goes on longer than the run.
    std::string cut;
    for (int i = 0; i < 11; ++i) cut += lines[i] + "\n";
    std::ofstream(dir + "/cut.golden") << cut;
    r = run_sim(dir, run + "--golden " + dir + "/cut.golden");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("goes on past its last line 10"), std::string::npos) << r.err;
    r = run_sim(dir, "--cavern 0 --keys " + dir + "/walk.keys --frames 20 --golden " + dir + "/walk.golden");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the golden goes on to line 30"), std::string::npos) << r.err;
}

TEST(Sim, RunsDoNotDependOnOrChangeThePlayersSettings) {
    std::string dir = fixture_dir();
    const std::string mine("\x10\x27\0\0\0\0\0\1", 8);   // high score 10000, speed 0
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << mine;
    std::ofstream(dir + "/other.cfg", std::ios::binary) << std::string("\0\0\0\0\3\0\0\1", 8);
    struct Case {
        const char *flags;
        long speed, hiscore;
        bool writes_file;
    };
    const Case cases[] = {
        {"", 2, 0, false},
        {"--settings OTHER", 3, 0, false},
        {"--in-place", 0, 10000, true},
    };
    for (const Case &c : cases) {
        std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << mine;
        std::string flags = c.flags;
        if (flags.find("OTHER") != std::string::npos) flags = "--settings " + dir + "/other.cfg";
        SimRun r = run_sim(dir, flags + " --cavern 0 --frames 2 --state -");
        ASSERT_EQ(r.status, 0) << c.flags << r.err;
        const json j = state_of(r);
        EXPECT_EQ(j.at("state").at("SPEED"), c.speed) << c.flags;
        EXPECT_EQ(j.at("state").at("HISCORE"), c.hiscore) << c.flags;
        EXPECT_EQ(j.at("frames"), 2) << c.flags;
        // Only the in-place run writes the player's file (with the same
        // high score and speed; the video-mode byte may differ).
        std::string after = read_file(dir + "/gr-conf.cfg");
        if (c.writes_file) {
            EXPECT_EQ(after.substr(0, 5), mine.substr(0, 5)) << c.flags;
        } else {
            EXPECT_EQ(after, mine) << c.flags;
        }
    }
}

TEST(Sim, APauseIsRecordedBySampleAndPlaysBack) {
    std::string dir = fixture_dir();
    // Where the pause begins: the loop then runs without a retrace passing.
    std::ofstream(dir + "/pause.keys") << "f1 +P\nf19 -P\nf20 +A\n";
    SimRun r = run_sim(dir, "--cavern 0 --keys " + dir + "/pause.keys --spin-limit 1000 --state -");
    ASSERT_EQ(r.status, 3) << r.err;
    const long at = state_of(r).at("retrace");
    std::string R = std::to_string(at);
    // Let go of A, then press Space within that retrace: the game resumes
    // there, so the Space is let go at a later retrace.
    std::ofstream(dir + "/resume.keys") << "f1 +P\nf19 -P\nf20 +A\n" << R << ".50 -A\n" << R << ".80 +SPACE\n"
                                        << R << ".90 -SPACE\n";
    const std::string rec = dir + "/resume.rep";
    SimRun made = run_sim(dir, "--cavern 0 --keys " + dir + "/resume.keys --frames 60 --state - -- --record " + rec);
    ASSERT_EQ(made.status, 0) << made.err;
    const json made_state = state_of(made);
    EXPECT_EQ(made_state.at("state").at("PAUSE"), 0);
    std::string text = read_file(rec);
    for (const std::string &line : {R + ".50 -A\n", R + ".80 +SPACE\n", std::to_string(at + 1) + " -SPACE\n"})
        EXPECT_NE(text.find("\n" + line), std::string::npos) << line << " missing from\n" << text;
    SimRun played = run_sim(dir, "--cavern 0 --keys " + rec + " --frames 60 --state -");
    ASSERT_EQ(played.status, 0) << played.err;
    const json played_state = state_of(played);
    for (const char *field : {"state_hash", "frame_hash", "retrace"})
        EXPECT_EQ(played_state.at(field), made_state.at(field)) << field;
}
