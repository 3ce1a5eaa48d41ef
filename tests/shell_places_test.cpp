// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its settings and what relative names on the
// command line mean: in the build directory, in an installed layout, and
// from the directory the player started in.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/dirs.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "support/child.h"
#include "support/fixture.h"

namespace {
std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string temp_dir(const char *what) {
    std::string t = std::string("/tmp/grottan-") + what + "-XXXXXX";
    return mkdtemp(&t[0]);
}

std::set<std::string> names_in(const std::string &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The headless program started as `exe` from `start`, quitting with F10 at
// once; HOME and XDG_CONFIG_HOME as given (nullptr: unset).
ChildResult run_program(const std::string &exe, const std::string &start, const char *home, const char *xdg,
                        std::vector<std::string> args = {}, bool as_nobody = false) {
    return run_child([&] {
        if (as_nobody && getuid() == 0 && setuid(65534) != 0) std::exit(3);   // root writes anywhere
        if (chdir(start.c_str()) != 0) std::exit(4);
        if (home) setenv("HOME", home, 1); else unsetenv("HOME");
        if (xdg) setenv("XDG_CONFIG_HOME", xdg, 1); else unsetenv("XDG_CONFIG_HOME");
        hl_reset();
        hl_key_hold(5, 60, GRK_F10);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(exe.c_str()));
        for (auto &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        GrottanMain(static_cast<int>(argv.size()) - 1, argv.data());
    });
}
}  // namespace

TEST(Places, SettingsDirectoryFromTheLayoutAndTheEnvironment) {
    struct Case {
        bool installed, writable;
        const char *xdg, *home, *want;
    };
    const Case cases[] = {
        {false, true, "/x", "/h", ""},                          // the build directory keeps them
        {false, false, "/x", "/h", "/x/grottan/"},              // ... while it may write there
        {true, true, "/x", "/h", "/x/grottan/"},                // installed: always the desktop's place
        {true, false, nullptr, "/h", "/h/.config/grottan/"},
        {true, true, "", "/h", "/h/.config/grottan/"},          // empty and relative are ignored
        {true, true, "conf", "/h", "/h/.config/grottan/"},
        {true, true, "/x/", "/h", "/x/grottan/"},
        {true, true, nullptr, "relative", ""},                  // nowhere to go: the working directory
        {true, true, nullptr, nullptr, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsDirFor(c.installed, c.writable, c.xdg, c.home), c.want)
            << c.installed << c.writable << (c.xdg ? c.xdg : "(unset)") << (c.home ? c.home : "(unset)");
}

TEST(Places, RelativeNamesFromTheStartDirectoryWhenTheFileIsThere) {
    const std::string start = temp_dir("start");
    mkdir((start + "/sub").c_str(), 0755);
    std::ofstream(start + "/my.lev") << "x";
    std::ofstream(start + "/sub/b.lev") << "x";
    struct Case {
        const char *name;
        std::string start;
        bool writing;
        std::string want;
    };
    const Case cases[] = {
        {"my.lev", start, false, start + "/my.lev"},
        {"sub/b.lev", start, false, start + "/sub/b.lev"},
        {"set0.lev", start, false, "set0.lev"},        // not there: the program's directory, as ever
        {"/etc/hostname", start, false, "/etc/hostname"},
        {"my.lev", "", false, "my.lev"},               // start directory unknown
        {"new.txt", start, true, start + "/new.txt"},  // writable: a new file goes there
        {"etc/hostname", "/", false, "/etc/hostname"},
    };
    for (const Case &c : cases) EXPECT_EQ(UserFileFor(c.name, c.start, c.writing), c.want) << c.name;

    // A start directory the player cannot write to: a recording goes to
    // the program's directory.
    chmod(start.c_str(), 0555);
    ChildResult r = run_child([&] {
        if (getuid() == 0 && setuid(65534) != 0) std::exit(3);
        std::printf("%s", UserFileFor("rec.txt", start, true).c_str());
    });
    EXPECT_EQ(r.out, "rec.txt");
    chmod(start.c_str(), 0755);
}

// The installed layout in miniature: PREFIX/lib/games/grottan/grottan and
// the data in PREFIX/share/games/grottan.
TEST(Places, AnInstalledGameKeepsItsSettingsUnderXdgConfigAndWritesNothingBesideItself) {
    fx_reset();
    fx_plain_cavern(0);
    const std::string data = fx_data_dir();
    const std::string prefix = temp_dir("prefix");
    for (const char *d : {"/lib", "/lib/games", "/lib/games/grottan", "/share", "/share/games"})
        mkdir((prefix + d).c_str(), 0755);
    ASSERT_EQ(rename(data.c_str(), (prefix + "/share/games/grottan").c_str()), 0);
    const std::string program = prefix + "/lib/games/grottan", exe = program + "/grottan";
    const std::string share = prefix + "/share/games/grottan";
    const std::string home = temp_dir("home"), xdg = temp_dir("xdg"), start = temp_dir("start");
    chmod(home.c_str(), 0777);
    chmod(xdg.c_str(), 0777);
    chmod(start.c_str(), 0777);
    const auto data_before = names_in(share);

    struct Case {
        const char *name;
        const char *xdg;       // nullptr: unset
        std::string settings;  // where the file must be afterwards
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", xdg.c_str(), xdg + "/grottan/gr-conf.cfg"},
        {"HOME only", nullptr, home + "/.config/grottan/gr-conf.cfg"},
    };
    for (const Case &c : cases) {
        // The program's directory is writable, and an older file lies
        // there: it is read, and the new one goes to the desktop's place.
        std::ofstream(program + "/gr-conf.cfg", std::ios::binary) << std::string("\x39\x30\0\0\3\0\1\1", 8);
        ChildResult r = run_program(exe, start, home.c_str(), c.xdg);
        EXPECT_EQ(r.status, 0) << c.name << r.err;
        EXPECT_EQ(read_file(c.settings), std::string("\x39\x30\0\0\3\0\1\1", 8)) << c.name;
        EXPECT_EQ(names_in(program), std::set<std::string>({"gr-conf.cfg"})) << c.name;
        EXPECT_EQ(names_in(share), data_before) << c.name;
        EXPECT_EQ(names_in(start), std::set<std::string>()) << c.name;
        // Once there, that file is the one read: the older one no longer counts.
        std::ofstream(program + "/gr-conf.cfg", std::ios::binary) << std::string("\0\0\0\0\1\0\0\1", 8);
        r = run_program(exe, start, home.c_str(), c.xdg);
        EXPECT_EQ(read_file(c.settings), std::string("\x39\x30\0\0\3\0\1\1", 8)) << c.name;
        std::remove(c.settings.c_str());
        std::remove((program + "/gr-conf.cfg").c_str());
    }
}

TEST(Places, ARunInTheBuildDirectoryReadsAnOlderFileThereWhenItCannotWrite) {
    fx_reset();
    fx_plain_cavern(0);
    const std::string dir = fx_data_dir(), xdg = temp_dir("xdg");
    chmod(xdg.c_str(), 0777);
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << std::string("\x39\x30\0\0\3\0\1\1", 8);
    chmod(dir.c_str(), 0555);
    ChildResult r = run_program(dir + "/grottan", "/", "/nonexistent", xdg.c_str(), {}, true);
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(xdg + "/grottan/gr-conf.cfg"), std::string("\x39\x30\0\0\3\0\1\1", 8));
}

TEST(Places, CommandLineNamesAreFoundWhereThePlayerStarted) {
    fx_reset();
    fx_plain_cavern(0);
    const std::string dir = fx_data_dir(), start = temp_dir("start");
    chmod(start.c_str(), 0777);
    // A level set only in the start directory, a recording made there.
    ASSERT_EQ(rename((dir + "/set0.lev").c_str(), (start + "/my.lev").c_str()), 0);
    ChildResult r = run_program(dir + "/grottan", start, "/nonexistent", nullptr,
                                {"-f", "my.lev", "--record", "rec.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(start + "/rec.txt").rfind("grottan-replay 1\n", 0), 0u);
    EXPECT_EQ(access((dir + "/rec.txt").c_str(), F_OK), -1);

    // The recording plays back by its relative name too.
    r = run_program(dir + "/grottan", start, "/nonexistent", nullptr, {"-f", "my.lev", "--play", "rec.txt"});
    EXPECT_EQ(r.status, 0) << r.err;

    // A name that is in neither place is reported as given.
    r = run_program(dir + "/grottan", start, "/nonexistent", nullptr, {"-f", "none.lev"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Could not load none.lev\n");
}

TEST(Places, PathsAreJoinedCutAndTheirDirectoriesMade) {
    const struct { const char *dir, *name, *joined; } joins[] = {
        {"", "grottan-keys.cfg", "grottan-keys.cfg"},
        {"/home/me/.config/grottan", "k.cfg", "/home/me/.config/grottan/k.cfg"},
        {"/home/me/.config/grottan/", "k.cfg", "/home/me/.config/grottan/k.cfg"},
        {"/", "k.cfg", "/k.cfg"},
        {"here", "/etc/k.cfg", "/etc/k.cfg"},
    };
    for (const auto &j : joins) EXPECT_EQ(dir_join(j.dir, j.name), j.joined) << j.dir << " + " << j.name;
    const struct { const char *path, *dir; } cuts[] = {
        {"/home/me/.config/grottan/grottan.cfg", "/home/me/.config/grottan"},
        {"/home/me/.config/grottan/", "/home/me/.config/grottan"},
        {"grottan/grottan.cfg", "grottan"},
        {"a//b", "a"},
        {"/grottan.cfg", "/"},
        {"grottan.cfg", ""},
    };
    for (const auto &c : cuts) EXPECT_EQ(dir_of(c.path), c.dir) << c.path;

    const std::string top = temp_dir("dirs");
    const std::string deep = top + "/one/two/three";
    dir_make(deep + "/");
    dir_make(deep);   // again: nothing to do
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    for (const char *d : {"/one/two/three", "/one/two", "/one"}) rmdir((top + d).c_str());
    rmdir(top.c_str());
}
