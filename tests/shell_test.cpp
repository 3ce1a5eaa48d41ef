// The command line, the settings file and a whole headless run of main.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "data/levels.h"
#include "flow/game.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "support/child.h"
#include "support/fixture.h"

namespace {
const char kHelp[] =
    "\n\t-f\t--file\t<name>\tUse <name> for level data\n\t-h\t--help\t\tThis screen.\n"
    "\t-v\t--version\tVersion details.\n\t-fs\t\t\tForce Sound Configuration.\n"
    "\t-rh\t\t\tReset HiScore.\n\n";

ChildResult run_cmdline(std::vector<std::string> args) {
    return run_child([&] {
        std::strcpy(dataname, "set0.lev");   // as at program start, whatever ran before
        ResetHigh = 0;
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>("grottan"));
        for (auto &a : args) argv.push_back(&a[0]);
        cmdline(static_cast<int>(argv.size()), argv.data());
        std::printf("[lives %d size %dx%d file %s reset %d]", cheat_lives, cl_width, cl_height,
                    dataname, ResetHigh);
    });
}

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs a piece of code inside `dir`, coming back to where the tests run.
template <typename F>
void in_dir(const std::string &dir, F body) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    body();
    ASSERT_EQ(chdir(here), 0);
}
}  // namespace

TEST(CommandLine, OptionsTextsAndStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_starts;   // start of standard output
        std::string state;        // the state printed after cmdline returns ("" if it exits)
    };
    const std::string ver = "\nGrottan BeOS V1.6.2.\n";
    const Case cases[] = {
        {{}, 0, "", "[lives 3 size 320x240 file set0.lev reset 0]"},
        {{"-h"}, 0, kHelp, ""},
        {{"--help"}, 0, kHelp, ""},
        {{"-v"}, 0, ver, ""},
        {{"--version"}, 0, ver, ""},
        {{"-fs"}, 0, "", "[lives 3 size 320x240 file set0.lev reset 0]"},
        {{"-rh"}, 0, "", "[lives 3 size 320x240 file set0.lev reset 1]"},
        {{"-f", "other.lev"}, 0, "", "[lives 3 size 320x240 file other.lev reset 0]"},
        {{"--file", "a.lev", "-f", "b.lev"}, 0, "", "[lives 3 size 320x240 file b.lev reset 0]"},
        {{"--cheat", "--fullscreen"}, 0,
         "\nExtra lives cheat enabled\n\nFullscreen mode enabled (640x480)\n",
         "[lives 12 size 640x480 file set0.lev reset 0]"},
        {{"-x"}, 255, std::string("Bad option: -x") + kHelp, ""},
        {{"--HELP"}, 255, "Bad option: --HELP", ""},
        {{"-hx"}, 255, "Bad option: -hx", ""},
        {{"--cheat", "-q"}, 255, "\nExtra lives cheat enabled\nBad option: -q", ""},
        {{"-f"}, 255, "Bad option: -f", ""},   // no name after it
    };
    for (const Case &c : cases) {
        std::string what;
        for (auto &a : c.args) what += a + " ";
        ChildResult r = run_cmdline(c.args);
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out.compare(0, c.out_starts.size(), c.out_starts), 0) << what << "\n" << r.out;
        if (!c.state.empty()) {
            EXPECT_NE(r.out.find(c.state), std::string::npos) << what << "\n" << r.out;
        }
        EXPECT_EQ(r.err, "") << what;
    }
}

TEST(CommandLine, VersionBannerHasThreeCreditLinesOfPaddedRoles) {
    ChildResult r = run_child([] { version(); });
    ASSERT_EQ(r.out.compare(0, 22, "\nGrottan BeOS V1.6.2.\n"), 0);
    std::string rest = r.out.substr(22);
    int lines = 0;
    size_t pos = 0;
    while (pos < rest.size() && rest[pos] != '\n') {
        size_t nl = rest.find('\n', pos);
        std::string line = rest.substr(pos, nl - pos);
        EXPECT_GT(line.size(), 17u);
        EXPECT_EQ(line[16], ' ') << "the role is padded to 17 characters: " << line;
        EXPECT_NE(line[17], ' ') << "the name starts at column 17: " << line;
        EXPECT_NE(line.find('('), std::string::npos);
        EXPECT_EQ(line.back(), ')');
        ++lines;
        pos = nl + 1;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(rest.substr(pos), "\n");   // one empty line closes the banner
}

TEST(CommandLine, LongFileNameKeeps79Characters) {
    std::string name(100, 'n');
    ChildResult r = run_cmdline({"-f", name});
    EXPECT_NE(r.out.find("file " + std::string(79, 'n') + " reset"), std::string::npos);
}

TEST(Settings, MissingShortAndFullFiles) {
    char tmpl[] = "/tmp/grottan-settings-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    in_dir(dir, [&] {
        struct Case {
            std::string bytes;   // file contents; "-" for no file
            u32 hiscore;
            u8 speed, kwarn, music, vid;
        };
        const Case cases[] = {
            {"-", 0, 2, 0, 0, 1},
            {std::string("\x39\x30\0\0\3\1\1\7", 8), 12345, 3, 1, 1, 7},
            {std::string("\x39\x30\0\0\3\1\1", 7), 12345, 3, 1, 1, 4},   // VidMode keeps 4
            {std::string("\x01\0\0\0", 4), 1, 2, 0, 0, 4},
        };
        for (const Case &c : cases) {
            std::remove("gr-conf.cfg");
            if (c.bytes != "-") std::ofstream("gr-conf.cfg", std::ios::binary) << c.bytes;
            HISCORE = 0; SPEED = 2; KWARN = 0; MUSICtype = 0; VidMode = 4;
            LoadInfo();
            EXPECT_EQ(HISCORE, c.hiscore);
            EXPECT_EQ(SPEED, c.speed);
            EXPECT_EQ(KWARN, c.kwarn);
            EXPECT_EQ(MUSICtype, c.music);
            EXPECT_EQ(VidMode, c.vid);
        }
        HISCORE = 12345; SPEED = 3; KWARN = 0; MUSICtype = 1; VidMode = 1;
        SaveInfo();
        EXPECT_EQ(read_file("gr-conf.cfg"), std::string("\x39\x30\0\0\3\0\1\1", 8));
        EXPECT_EQ(access("gr-conf.cfg.tmp", F_OK), -1) << "no temporary file is left behind";
    });
}

TEST(Settings, AFailedWriteKeepsTheOldFile) {
    char tmpl[] = "/tmp/grottan-settings-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    in_dir(dir, [&] {
        std::ofstream("gr-conf.cfg", std::ios::binary) << std::string("\x10\0\0\0\2\0\0\1", 8);
        // A directory where the temporary file should go makes the write fail.
        ASSERT_EQ(mkdir("gr-conf.cfg.tmp", 0755), 0);
        HISCORE = 999;
        SaveInfo();
        EXPECT_EQ(read_file("gr-conf.cfg"), std::string("\x10\0\0\0\2\0\0\1", 8));
        rmdir("gr-conf.cfg.tmp");
    });
}

TEST(Settings, AFullDiskKeepsTheOldFileWhole) {
    char tmpl[] = "/tmp/grottan-settings-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    in_dir(dir, [&] {
        const std::string before("\x10\0\0\0\2\0\0\1", 8);
        std::ofstream("gr-conf.cfg", std::ios::binary) << before;
        ChildResult r = run_child([] {
            // No file may grow past 4 bytes: the write of 8 fails half-way.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {4, 4};
            setrlimit(RLIMIT_FSIZE, &lim);
            HISCORE = 999;
            SaveInfo();
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file("gr-conf.cfg"), before);
        EXPECT_EQ(access("gr-conf.cfg.tmp", F_OK), -1) << "the half-written file is removed";
    });
}

TEST(Settings, AnUnwritableProgramDirectoryKeepsThemUnderXdgConfig) {
    char t1[] = "/tmp/grottan-ro-XXXXXX", t2[] = "/tmp/grottan-xdg-XXXXXX";
    std::string ro = mkdtemp(t1), xdg = mkdtemp(t2);
    chmod(ro.c_str(), 0555);
    chmod(xdg.c_str(), 0777);
    ChildResult r = run_child([&] {
        if (getuid() == 0 && setuid(65534) != 0) std::exit(3);   // root writes anywhere
        if (chdir(ro.c_str()) != 0) std::exit(4);
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        HISCORE = 4242; SPEED = 1; KWARN = 0; MUSICtype = 0; VidMode = 1;
        SaveInfo();
        HISCORE = 0; SPEED = 2;
        LoadInfo();
        std::printf("[%u %d %s]", HISCORE, SPEED, SettingsPath().c_str());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[4242 1 " + xdg + "/grottan/gr-conf.cfg]");
    EXPECT_EQ(read_file(xdg + "/grottan/gr-conf.cfg"), std::string("\x92\x10\0\0\1\0\0\1", 8));
}

TEST(Loaders, AMissingFileIsNamedOnStderrWithStatusMinusOne) {
    fx_reset();
    fx_plain_cavern(0);
    std::string dir = fx_data_dir();
    struct Case { const char *remove; const char *named; };
    const Case cases[] = {
        {"gfxdata/air", "gfxdata/air"},
        {"gfxdata/keys", "gfxdata/keys"},
        {"gfxdata/palmain", "gfxdata/palmain"},
        {"set0.lev", "set0.lev"},
    };
    for (const Case &c : cases) {
        std::string copy = fx_data_dir();
        std::remove((copy + "/" + c.remove).c_str());
        std::string exe = copy + "/grottan";
        ChildResult r = run_child([&] {
            hl_reset();
            char *argv[] = {&exe[0], nullptr};
            GrottanMain(1, argv);
        });
        EXPECT_EQ(r.status, 255) << c.remove;
        EXPECT_EQ(r.err, std::string("Could not load ") + c.named + "\n");
        EXPECT_EQ(r.out, "") << "nothing is printed before the loaders fail";
        EXPECT_EQ(access((copy + "/gr-conf.cfg").c_str(), F_OK), -1) << "no settings written";
    }
    // "-f" with a name that does not exist.
    std::string exe = dir + "/grottan";
    ChildResult r = run_child([&] {
        hl_reset();
        char a1[] = "-f", a2[] = "nothere.lev";
        char *argv[] = {&exe[0], a1, a2, nullptr};
        GrottanMain(3, argv);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Could not load nothere.lev\n");
}

TEST(Main, HeadlessRunQuitsOnF10AndWritesTheSettings) {
    fx_reset();
    fx_plain_cavern(0);
    std::string dir = fx_data_dir();
    std::string exe = dir + "/grottan";
    ChildResult r = run_child([&] {
        hl_reset();
        hl_key_hold(200, 260, GRK_F10);   // F10 ends the loading screen, then the program
        char *argv[] = {&exe[0], nullptr};
        int status = GrottanMain(1, argv);
        std::printf("[status %d retraces %u]", status, hl_retraces());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nGrottan BeOS V1.6.2.\n"), std::string::npos);
    EXPECT_NE(r.out.find("[status 0 retraces"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir + "/gr-conf.cfg"), std::string("\0\0\0\0\2\0\0\1", 8));

    // A second start with -rh after a high score was stored writes 0 back.
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << std::string("\x39\x30\0\0\3\0\1\1", 8);
    r = run_child([&] {
        hl_reset();
        hl_key_hold(5, 60, GRK_F10);
        char a1[] = "-rh";
        char *argv[] = {&exe[0], a1, nullptr};
        GrottanMain(2, argv);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir + "/gr-conf.cfg"), std::string("\0\0\0\0\3\0\1\1", 8));
}

// The platform writes the player's keys and volumes where the shell keeps
// the settings: beside the program when it may write there, else under
// $XDG_CONFIG_HOME/grottan.
TEST(Main, ThePlatformsFilesGoBesideTheSettings) {
    fx_reset();
    fx_plain_cavern(0);
    char t[] = "/tmp/grottan-xdg-XXXXXX";
    const std::string xdg = mkdtemp(t);
    chmod(xdg.c_str(), 0777);
    struct Case {
        bool writable;
        std::string expected;
    };
    const Case cases[] = {
        {true, "gr-volume.cfg"},
        {false, xdg + "/grottan/gr-volume.cfg"},
    };
    for (const Case &c : cases) {
        const std::string dir = fx_data_dir();
        chmod(dir.c_str(), c.writable ? 0777 : 0555);
        std::string exe = dir + "/grottan";
        ChildResult r = run_child([&] {
            if (getuid() == 0 && setuid(65534) != 0) std::exit(3);   // root writes anywhere
            setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
            hl_reset();
            hl_key_hold(5, 60, GRK_F10);
            char *argv[] = {&exe[0], nullptr};
            GrottanMain(1, argv);
            std::printf("[%s]", gr_file_path("gr-volume.cfg").c_str());
        });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("[" + c.expected + "]"), std::string::npos) << r.out;
    }
}
