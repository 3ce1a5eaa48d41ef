// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, the settings file and a whole headless run of main.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <csignal>
#include <dirent.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
// Runs the shell's code against command lines, settings files and data directories built for the
// occasion, and compares exit status, output and the bytes left on disk. Code that may exit,
// change its user or limits, or die by a signal goes through run_child, so the test process keeps
// its own state and gets back a ChildResult. A child's globals are out of reach afterwards, so
// children print them in square brackets for the parent to look for. The settings tests share one
// eight-byte layout: the high score in four bytes, low byte first, then SPEED, KWARN, MUSICtype
// and VidMode.
const char kHelp[] =
    "\n\t-f\t--file\t<name>\tUse <name> for level data\n\t-h\t--help\t\tThis screen.\n"
    "\t-v\t--version\tVersion details.\n\t-fs\t\t\tForce Sound Configuration.\n"
    "\t-rh\t\t\tReset HiScore.\n\n";

// Runs cmdline in a child and prints the resulting globals after it. An option that makes cmdline
// exit leaves the bracketed text out, so its presence shows that cmdline returned.
ChildResult run_cmdline(std::vector<std::string> args) {
    return run_child([&] {
        std::strcpy(dataname, "set0.lev");   // as at program start, whatever ran before
        ResetHigh = 0;
        // The pointers lead into the strings of args, which outlives the call; cmdline gets
        // writable characters, not literals, for the options.
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>("grottan"));
        for (auto &a : args) argv.push_back(&a[0]);
        cmdline(static_cast<int>(argv.size()), argv.data());
        std::printf("[lives %d size %dx%d file %s reset %d]", cheat_lives, cl_width, cl_height,
                    dataname, ResetHigh);
    });
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Where the
// difference matters the tests ask access, entries or file_state instead.
std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The names in a directory, sorted: a temporary file left behind shows.
std::vector<std::string> entries(const std::string &dir) {
    // A directory that does not exist gives an empty list, which the link test relies on when it
    // looks into "kept" in cases that never made it.
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// mkdtemp makes the directory with mode 0700, closed to other users. The wider mode is set by
// chmod because that call, unlike mkdir, is not cut down by the umask.
std::string scratch_dir() {
    char tmpl[] = "/tmp/grottan-settings-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    chmod(dir.c_str(), 0777);   // the player (below) may write there too
    return dir;
}

// A player who is not root, for whom permissions count (root writes anywhere).
const uid_t kPlayer = 65534;
// Gives up root for good, so it belongs inside run_child. The group goes first: once the user is
// no longer root, setgid would be refused. A failure exits with 3, which the caller's status check
// reports. Started by an ordinary user it changes nothing.
void become_player() {
    if (getuid() == 0 && (setgid(kPlayer) != 0 || setuid(kPlayer) != 0)) std::exit(3);
}

// What a file is: its bytes (or "<dir>"), mode and owner.
struct FileState {
    std::string bytes;
    unsigned mode;
    unsigned uid;
    bool operator==(const FileState &o) const { return bytes == o.bytes && mode == o.mode && uid == o.uid; }
};
// googletest prints a FileState through this when a comparison fails. The mode is shown in octal,
// and the stream is set back to decimal so that the uid, and whatever follows, reads as usual.
std::ostream &operator<<(std::ostream &os, const FileState &f) {
    return os << "{" << testing::PrintToString(f.bytes) << " mode " << std::oct << f.mode << std::dec << " uid "
              << f.uid << "}";
}
// stat follows a symbolic link, so for a link this describes the file it leads to. A pipe is named
// but not opened, since opening one for reading waits until a writer appears.
FileState file_state(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {"<none>", 0, 0};
    return {S_ISDIR(st.st_mode) ? "<dir>" : S_ISFIFO(st.st_mode) ? "<pipe>" : read_file(path),
            static_cast<unsigned>(st.st_mode & 07777),
            static_cast<unsigned>(st.st_uid)};
}

// The length is given because the bytes contain zeros, at which a plain C string would end. 0x10
// 0x27, low byte first, is 0x2710, that is 10,000; the last four bytes are SPEED 3, KWARN 0,
// MUSICtype 1 and VidMode 1.
const std::string kTenThousand("\x10\x27\0\0\3\0\1\1", 8);   // high score 10,000, speed 3

// The signal a test raises at a retrace of a headless run of main.
int signal_to_raise = 0;
u32 signal_retrace = 0;
// Installed as the headless retrace hook. raise delivers the signal before it returns, so the
// program is interrupted at exactly the chosen retrace and not at some moment that depends on
// timing.
void raise_at_retrace(u32 r) {
    if (r == signal_retrace) raise(signal_to_raise);
}

// Called with the descriptor of every fsync the test program makes.
std::function<void(int)> *on_fsync = nullptr;

// Runs a piece of code inside `dir`, coming back to where the tests run.
template <typename F>
void in_dir(const std::string &dir, F body) {
    // The settings are looked for by a relative name, so the working directory decides which file
    // is touched. A fatal assertion inside body leaves just body, and the way back below is still
    // taken; otherwise later tests would run in the wrong directory.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    body();
    ASSERT_EQ(chdir(here), 0);
}
}  // namespace

// Every fsync of the test program passes here first, so that a test can see
// what was on the disk at that moment.
extern "C" int fsync(int fd) {
    // A definition in the program itself is taken before the C library's. The hook is called
    // first, so it sees the disk as it was before the sync. The kernel is then asked directly,
    // because calling fsync here would come back to this function without end; result and errno
    // pass through unchanged.
    if (on_fsync) (*on_fsync)(fd);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

TEST(CommandLine, OptionsTextsAndStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_starts;   // start of standard output
        std::string state;        // the state printed after cmdline returns ("" if it exits)
    };
    const std::string ver = "\nGrottan BeOS V1.6.2.\n";
    // Status 255 is what exit(-1) becomes, as an exit status keeps its low eight bits. Options
    // take effect from left to right: of two level files the last one stays, and "--cheat -q"
    // announces the cheat before it fails on -q. For --scale, 0 and 65 are refused and 3 is taken.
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
        {{"--scale", "0"}, 255, std::string("Bad option: --scale 0") + kHelp, ""},
        {{"--scale", "65"}, 255, "Bad option: --scale 65", ""},
        {{"--scale", "3"}, 0, "", "[lives 3 size 320x240 file set0.lev reset 0]"},
    };
    for (const Case &c : cases) {
        std::string what;
        for (auto &a : c.args) what += a + " ";
        ChildResult r = run_cmdline(c.args);
        EXPECT_EQ(r.status, c.status) << what;
        // Just the beginning is compared, so a case may give the full help text or no more than
        // the first words. Output shorter than the expected start counts as different.
        EXPECT_EQ(r.out.compare(0, c.out_starts.size(), c.out_starts), 0) << what << "\n" << r.out;
        if (!c.state.empty()) {
            EXPECT_NE(r.out.find(c.state), std::string::npos) << what << "\n" << r.out;
        }
        EXPECT_EQ(r.err, "") << what;
    }
}

TEST(CommandLine, VersionBannerHasThreeCreditLinesOfPaddedRoles) {
    ChildResult r = run_child([] { version(); });
    // The title takes 22 characters: two line ends and the 20 between them. This has to be a fatal
    // assertion, because substr(22) below would throw on shorter output.
    ASSERT_EQ(r.out.compare(0, 22, "\nGrottan BeOS V1.6.2.\n"), 0);
    std::string rest = r.out.substr(22);
    int lines = 0;
    size_t pos = 0;
    // Goes from line to line until it meets one that begins with a line end, the empty line that
    // closes the banner. pos then stands on that line end, which the last check relies on.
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
    // The word "reset" directly after the 79 letters is what shows the cut: an 80th letter would
    // stand between them and the search would fail.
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
        // The numbers are low byte first: 0x39 0x30 is 0x3039, or 12345. A short file sets the
        // fields it has bytes for and leaves the others, so four bytes change just the high score.
        // With no file at all VidMode becomes 1 and does not stay at 4.
        const Case cases[] = {
            {"-", 0, 2, 0, 0, 1},
            {std::string("\x39\x30\0\0\3\1\1\7", 8), 12345, 3, 1, 1, 7},
            {std::string("\x39\x30\0\0\3\1\1", 7), 12345, 3, 1, 1, 4},   // VidMode keeps 4
            {std::string("\x01\0\0\0", 4), 1, 2, 0, 0, 4},
        };
        for (const Case &c : cases) {
            std::remove("gr-conf.cfg");
            if (c.bytes != "-") std::ofstream("gr-conf.cfg", std::ios::binary) << c.bytes;
            // Starting values for each case, as LoadInfo leaves some of them alone. VidMode starts
            // at 4, unlike the 1 that a missing file gives, so a value that was set can be told
            // from one that was kept.
            HISCORE = 0; SPEED = 2; KWARN = 0; MUSICtype = 0; VidMode = 4;
            LoadInfo();
            EXPECT_EQ(HISCORE, c.hiscore);
            EXPECT_EQ(SPEED, c.speed);
            EXPECT_EQ(KWARN, c.kwarn);
            EXPECT_EQ(MUSICtype, c.music);
            EXPECT_EQ(VidMode, c.vid);
        }
        // KWARN and MUSICtype differ here, so that writing them in the wrong order would show in
        // the bytes.
        HISCORE = 12345; SPEED = 3; KWARN = 0; MUSICtype = 1; VidMode = 1;
        SaveInfo();
        EXPECT_EQ(read_file("gr-conf.cfg"), std::string("\x39\x30\0\0\3\0\1\1", 8));
        EXPECT_EQ(entries("."), std::vector<std::string>{"gr-conf.cfg"}) << "no temporary file is left behind";
    });
}

TEST(Settings, AFullDiskKeepsTheOldFileWhole) {
    char tmpl[] = "/tmp/grottan-settings-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    in_dir(dir, [&] {
        const std::string before("\x10\0\0\0\2\0\0\1", 8);
        std::ofstream("gr-conf.cfg", std::ios::binary) << before;
        // A child takes the limit, since a lowered hard limit would otherwise hold for the tests
        // that follow. With SIGXFSZ ignored, a write past the limit reports an error to SaveInfo;
        // by default the signal would end the process.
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
        EXPECT_EQ(entries("."), std::vector<std::string>{"gr-conf.cfg"}) << "the half-written file is removed";
        EXPECT_EQ(r.err, "Could not save the settings to gr-conf.cfg\n");
    });
}

TEST(Settings, TheNewFileIsOnTheDiskBeforeItsRenameAndTheRenameAfter) {
    const std::string dir = scratch_dir(), path = dir + "/gr-conf.cfg";
    std::ofstream(path, std::ios::binary) << kTenThousand;
    std::vector<std::string> seen;
    // Records, at each fsync, which file is being synced and what the settings file holds at that
    // moment. The two expected entries fix the order: sync the new file, rename it over the old
    // one, sync the directory. Without the first step a crash could leave the new name on a file
    // whose contents were not yet stored; without the last, the rename itself could be lost.
    std::function<void(int)> look = [&](int fd) {
        char link[64], target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // readlink writes no terminating zero, so the string below is built from the returned
        // length. A failed call gives an empty name, which then appears as such in the list.
        const ssize_t n = readlink(link, target, sizeof target - 1);
        const std::string t(target, n > 0 ? static_cast<size_t>(n) : 0);
        const std::string what = t == dir ? "the directory" : t.rfind(path + ".", 0) == 0 ? "a file beside it" : t;
        seen.push_back(what + ", the settings " + (read_file(path) == kTenThousand ? "old" : "new"));
    };
    on_fsync = &look;
    in_dir(dir, [] {
        HISCORE = 4242;
        SaveInfo();
    });
    // look is a local object, and fsync would call through a dangling pointer after this test if
    // the hook stayed set.
    on_fsync = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"a file beside it, the settings old", "the directory, the settings new"}));
}

TEST(Settings, AFileThatCouldNotBeReadOrMayNotBeWrittenIsLeftAsItIs) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        u32 hiscore_read;   // what the player's run reads from it
    };
    // The directory is open to everyone, so a plain rename could replace even the player's own
    // file of mode 444. SaveInfo therefore has to respect the permissions and kind of the file
    // itself. The pipe has no other end, so a load or save that waited for one would not return.
    const Case cases[] = {
        {"another user's file of mode 600",
         [](const std::string &p) {
             std::ofstream(p, std::ios::binary) << kTenThousand;
             chmod(p.c_str(), 0600);
         },
         0},
        {"the player's own file of mode 444",
         [](const std::string &p) {
             std::ofstream(p, std::ios::binary) << kTenThousand;
             chmod(p.c_str(), 0444);
             if (chown(p.c_str(), kPlayer, kPlayer) != 0) std::perror("chown");
         },
         10000},
        {"a directory", [](const std::string &p) { mkdir(p.c_str(), 0777); }, 0},
        {"a pipe", [](const std::string &p) { mkfifo(p.c_str(), 0666); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch_dir(), path = dir + "/gr-conf.cfg";
        c.make(path);
        const FileState before = file_state(path);
        ChildResult r = run_child([&] {
            become_player();
            if (chdir(dir.c_str()) != 0) std::exit(4);
            // 777 is neither of the expected readings, so the cases that expect 0 show that
            // LoadInfo resets the high score when the file cannot be read.
            HISCORE = 777;
            LoadInfo();
            std::printf("[%u]", HISCORE);
            // Differs from what the files hold, so a save that went through would change the bytes
            // compared below.
            HISCORE = 50000;
            SaveInfo();
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "[" + std::to_string(c.hiscore_read) + "]");
        EXPECT_EQ(file_state(path), before);
        EXPECT_EQ(entries(dir), std::vector<std::string>{"gr-conf.cfg"});
        EXPECT_EQ(r.err, "Could not save the settings to gr-conf.cfg\n") << "one line, and the quit goes on";
    }
}

TEST(Settings, AWrittenFileKeepsItsModeOwnerAndLink) {
    // 4242 is 0x1092, stored as 0x92 0x10. SPEED 2, KWARN 0, MUSICtype 0 and VidMode 1 follow.
    const std::string fresh("\x92\x10\0\0\2\0\0\1", 8);   // 4242, as SaveInfo writes it below
    struct Case {
        const char *what;
        std::function<void(const std::string &dir)> make;
        mode_t umask_then;
        bool as_player;
        unsigned mode, uid;   // of the file written
    };
    // The mode is set after creation because the umask would take bits from it at creation. chown
    // hands the file to the given user and to the group of the same number.
    auto file = [](const std::string &p, mode_t mode, uid_t uid) {
        std::ofstream(p, std::ios::binary) << kTenThousand;
        chmod(p.c_str(), mode);
        if (chown(p.c_str(), uid, uid) != 0) std::perror("chown");
    };
    // A new file gets 0666 less the umask: 0644 under 022, 0600 under 077. An existing file keeps
    // its mode whatever the umask, so 0664 does not turn into 0644. In the case saved by the
    // player the owner must stay root; an ordinary user cannot give a file to root, so the old
    // file has to be written in place, not replaced by a new one.
    const Case cases[] = {
        {"a new file under umask 022", [](const std::string &) {}, 022, false, 0644, 0},
        {"a new file under umask 077", [](const std::string &) {}, 077, false, 0600, 0},
        {"a file of mode 640", [&](const std::string &d) { file(d + "/gr-conf.cfg", 0640, 0); }, 022, false, 0640, 0},
        {"the player's file, written by root",
         [&](const std::string &d) { file(d + "/gr-conf.cfg", 0664, kPlayer); }, 022, false, 0664, kPlayer},
        {"root's file of mode 666, written by the player",
         [&](const std::string &d) { file(d + "/gr-conf.cfg", 0666, 0); }, 022, true, 0666, 0},
        {"a link to a file in another directory",
         [&](const std::string &d) {
             mkdir((d + "/kept").c_str(), 0777);
             file(d + "/kept/real.cfg", 0600, 0);
             // A relative target is resolved from the directory that holds the link, so this leads
             // to the file just made in "kept".
             if (symlink("kept/real.cfg", (d + "/gr-conf.cfg").c_str()) != 0) std::perror("symlink");
         },
         022, false, 0600, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch_dir(), path = dir + "/gr-conf.cfg";
        c.make(dir);
        struct stat link_before;
        // lstat looks at the link itself, where file_state looks through it. Both are needed: a
        // rename over gr-conf.cfg would give the right bytes and still have destroyed the link.
        const bool was_link = lstat(path.c_str(), &link_before) == 0 && S_ISLNK(link_before.st_mode);
        ChildResult r = run_child([&] {
            umask(c.umask_then);
            if (c.as_player) become_player();
            if (chdir(dir.c_str()) != 0) std::exit(4);
            HISCORE = 4242; SPEED = 2; KWARN = 0; MUSICtype = 0; VidMode = 1;
            SaveInfo();
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(file_state(path), (FileState{fresh, c.mode, c.uid}));
        struct stat link_after;
        EXPECT_EQ(lstat(path.c_str(), &link_after) == 0 && S_ISLNK(link_after.st_mode), was_link);
        // Both directories are searched, since with a link a temporary file could be left beside
        // either the link or the real file.
        std::vector<std::string> left = entries(dir), kept = entries(dir + "/kept");
        left.insert(left.end(), kept.begin(), kept.end());
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [](const std::string &n) { return n == "gr-conf.cfg" || n == "kept" || n == "real.cfg"; }),
                   left.end());
        EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
    }
}

TEST(Settings, InstancesQuittingTogetherLeaveOneWholeFile) {
    const std::string dir = scratch_dir(), path = dir + "/gr-conf.cfg";
    std::ofstream(path, std::ios::binary) << kTenThousand;
    // Another program's file of a name a simpler scheme would take as its own.
    std::ofstream(path + ".tmp") << "not ours";
    const int writers = 4, saves = 25;
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w) {
        // The writers are plain forks and run side by side, where a wait for each in turn would
        // leave no overlap to test. They leave by _exit, so they run none of the test program's
        // exit handlers and do not write out its buffered output a second time.
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(4);
            for (int k = 0; k < saves; ++k) {
                // Gives each writer its own range: the first saves 1000 to 1024, the fourth 4000
                // to 4024. The other four fields are the same for all writers, which lets the
                // reader below recognise a whole file by its last four bytes.
                HISCORE = 1000 * (w + 1) + k; SPEED = 2; KWARN = 0; MUSICtype = 0; VidMode = 1;
                SaveInfo();
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    // Whenever it is read, the file is one instance's settings, whole.
    int reads = 0, bad = 0;
    std::string last_bad;
    // waitpid with WNOHANG gives 0 while a child still runs. A child collected in an earlier round
    // gives -1, which counts as finished too, so asking again is harmless.
    auto all_done = [&] {
        for (pid_t p : pids)
            if (waitpid(p, nullptr, WNOHANG) == 0) return false;
        return true;
    };
    for (bool done = false; !done; ++reads) {
        // Asked before the read, so the last round reads the file after the writers have ended and
        // the final state is checked as well.
        done = all_done();
        const std::string got = read_file(path);
        // The starting file ends in other bytes than the writers' files, so it is compared as a
        // whole. A file caught empty or half-written fails on its size.
        const bool whole = got.size() == 8 && (got == kTenThousand || got.substr(4) == std::string("\2\0\0\1", 4));
        if (!whole) ++bad, last_bad = got;
    }
    for (pid_t p : pids) waitpid(p, nullptr, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads; one held " << testing::PrintToString(last_bad);
    EXPECT_EQ(read_file(path + ".tmp"), "not ours");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"gr-conf.cfg", "gr-conf.cfg.tmp"}));
}

TEST(Settings, AnUnwritableProgramDirectoryKeepsThemUnderXdgConfig) {
    char t1[] = "/tmp/grottan-ro-XXXXXX", t2[] = "/tmp/grottan-xdg-XXXXXX";
    std::string ro = mkdtemp(t1), xdg = mkdtemp(t2);
    // Without write permission no file can be created or renamed in this directory, not even by
    // its owner, unless that is root. The other directory is opened up because the player must
    // create "grottan" inside it.
    chmod(ro.c_str(), 0555);
    chmod(xdg.c_str(), 0777);
    ChildResult r = run_child([&] {
        if (getuid() == 0 && setuid(65534) != 0) std::exit(3);   // root writes anywhere
        if (chdir(ro.c_str()) != 0) std::exit(4);
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        HISCORE = 4242; SPEED = 1; KWARN = 0; MUSICtype = 0; VidMode = 1;
        SaveInfo();
        // Clears what was just saved, so that the printed 4242 and 1 can come just from the file
        // LoadInfo found.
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
    // A fresh data directory per case, so that one file is missing at a time and the message must
    // name that one. GrottanMain is given its path through argv[0].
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
        // A start that fails must not leave a settings file behind, which a later start would then
        // read.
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
        // Retraces 200 to 260 cover both steps, so one long press is enough to bring the run to
        // its end.
        hl_key_hold(200, 260, GRK_F10);   // F10 ends the loading screen, then the program
        char *argv[] = {&exe[0], nullptr};
        int status = GrottanMain(1, argv);
        std::printf("[status %d retraces %u]", status, hl_retraces());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nGrottan BeOS V1.6.2.\n"), std::string::npos);
    EXPECT_NE(r.out.find("[status 0 retraces"), std::string::npos) << r.out;
    // With no file to begin with, these are the defaults: high score 0, SPEED 2, KWARN 0,
    // MUSICtype 0 and VidMode 1.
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
    // Just the first four bytes, the 12345, are cleared; SPEED 3 and MUSICtype 1 come through the
    // run unchanged.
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
    // Beside the program the answer is the bare name, relative to the working directory; under the
    // configuration directory it is a full path. The expected text is searched for with its
    // brackets, so the bare name does not match at the end of a longer path.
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

TEST(Signals, AQuitSignalWhileTheProgramRunsGivesTheOrderlyQuit) {
    fx_reset();
    fx_plain_cavern(0);
    const std::string dir = fx_data_dir();
    std::string exe = dir + "/grottan";
    struct Case {
        const char *what;
        int sig;
        u32 retrace;
        bool ignored_on_entry;   // as for a job started with & by a script
    };
    // The space key goes down at retrace 10, so a signal at 5 meets the loading screen and one at
    // 100 the title. No case presses a quit key, so the signal has to bring about the quit, also
    // where it was ignored on entry.
    const Case cases[] = {
        {"SIGINT on the loading screen", SIGINT, 5, false},
        {"SIGTERM on the title", SIGTERM, 100, false},
        {"SIGHUP on the title", SIGHUP, 100, false},
        {"SIGINT that the starting shell ignored", SIGINT, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one directory. Without this, the size check at the end could be met by
        // the file of the case before.
        std::remove((dir + "/gr-conf.cfg").c_str());
        ChildResult r = run_child([&] {
            hl_reset();
            if (c.ignored_on_entry) std::signal(c.sig, SIG_IGN);
            hl_key_hold(10, 14, GRK_SPACE);   // the title
            signal_to_raise = c.sig;
            signal_retrace = c.retrace;
            hl_set_retrace_hook(raise_at_retrace);
            char *argv[] = {&exe[0], nullptr};
            std::printf("[status %d at %u]", GrottanMain(1, argv), hl_retraces());
        });
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("\nGrottan BeOS V1.6.2.\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("[status 0 at"), std::string::npos) << r.out;
        EXPECT_EQ(read_file(dir + "/gr-conf.cfg").size(), 8u);
    }
}

TEST(Signals, BeforeTheDisplayOpensTheProgramEndsByTheSignal) {
    struct Case {
        const char *what;
        int sig;
        std::function<void()> then;   // after the signal was caught
    };
    const Case cases[] = {
        {"a signal during the loading", SIGTERM, [] { gr_sys_leave_if_signalled(); }},
        {"a second signal while the first is pending", SIGINT, [] { raise(SIGINT); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult r = run_child([&] {
            hl_reset();
            gr_sys_forget_signals();
            gr_sys_catch_signals();
            raise(c.sig);
            std::printf("[caught]");
            // Death by a signal does not write out buffered output, so the text must leave the
            // process before the step that ends it.
            std::fflush(stdout);
            c.then();
            std::printf("[went on]");
        });
        EXPECT_EQ(r.signal, c.sig);
        EXPECT_EQ(r.out, "[caught]");
    }
    // Nothing caught: the check lets the start go on.
    ChildResult r = run_child([] {
        gr_sys_forget_signals();
        gr_sys_catch_signals();
        gr_sys_leave_if_signalled();
        std::printf("[went on]");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[went on]");
}

TEST(Main, PastTheFileSizeLimitTheQuitKeepsTheOldSettingsAndSaysSo) {
    fx_reset();
    fx_plain_cavern(0);
    const std::string dir = fx_data_dir();
    std::string exe = dir + "/grottan";
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << kTenThousand;
    // Nothing here ignores SIGXFSZ, unlike the SaveInfo test with the same limit, so the run of
    // GrottanMain has to see to that. With -rh the high score to save is 0 and not the stored
    // 10,000, so the unchanged bytes at the end prove that the old file was kept.
    ChildResult r = run_child([&] {
        hl_reset();
        struct rlimit lim = {4, 4};   // the 8 bytes of the settings do not fit
        setrlimit(RLIMIT_FSIZE, &lim);
        hl_key_hold(5, 60, GRK_F10);
        char a1[] = "-rh";   // the high score to be written is 0
        char *argv[] = {&exe[0], a1, nullptr};
        std::printf("[status %d]", GrottanMain(2, argv));
    });
    EXPECT_EQ(r.signal, 0) << "SIGXFSZ is ignored";
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[status 0]"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Could not save the settings to gr-conf.cfg\n");
    EXPECT_EQ(read_file(dir + "/gr-conf.cfg"), kTenThousand);
}

TEST(Loaders, AnythingButARegularFileCannotBeLoaded) {
    fx_reset();
    fx_plain_cavern(0);
    struct Case {
        const char *what;
        std::function<void(const std::string &dir)> make;
        std::vector<std::string> args;
        std::string named;
    };
    // Makes a function that puts a directory in the place of the named file. Removing a name that
    // does not exist, such as "levels", fails without harm. The inner function copies the pointer,
    // which stays valid because the names are literals.
    auto dir_for = [](const char *name) {
        return [name](const std::string &d) {
            std::remove((d + "/" + name).c_str());
            mkdir((d + "/" + name).c_str(), 0755);
        };
    };
    // "@/" stands for the data directory, whose name is not known until the case runs: "@/replays"
    // becomes its path followed by "/replays", in the argument and in the expected message alike.
    // /dev/zero has no end, so a loader that read on until the end of the file would not finish.
    const Case cases[] = {
        {"the palette a directory", dir_for("gfxdata/palmain"), {}, "gfxdata/palmain"},
        {"a graphics file a directory", dir_for("gfxdata/air"), {}, "gfxdata/air"},
        {"the level set a directory", dir_for("set0.lev"), {}, "set0.lev"},
        {"-f a directory", dir_for("levels"), {"-f", "levels"}, "levels"},
        {"the level set a pipe",
         [](const std::string &d) {
             std::remove((d + "/set0.lev").c_str());
             mkfifo((d + "/set0.lev").c_str(), 0644);
         },
         {}, "set0.lev"},
        {"-f a device", [](const std::string &) {}, {"-f", "/dev/zero"}, "/dev/zero"},
        {"--play a directory", dir_for("replays"), {"--play", "@/replays"}, "@/replays"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string copy = fx_data_dir();
        c.make(copy);
        std::string exe = copy + "/grottan";
        ChildResult r = run_child([&] {
            hl_reset();
            alarm(20);   // a loader waiting for a pipe's writer would wait for ever
            std::vector<std::string> args = c.args;
            for (std::string &a : args)
                if (a.rfind("@/", 0) == 0) a = copy + a.substr(1);   // in the copy
            // The pointers are taken after the "@/" replacement, since assigning a longer string
            // can move its characters. The closing null is not counted in the argc passed below.
            std::vector<char *> argv{&exe[0]};
            for (auto &a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            if (chdir(copy.c_str()) != 0) std::exit(4);   // where "-f" names are looked for
            GrottanMain(static_cast<int>(argv.size()) - 1, argv.data());
        });
        EXPECT_EQ(r.status, 255);
        const std::string named = c.named.rfind("@/", 0) == 0 ? copy + c.named.substr(1) : c.named;
        EXPECT_EQ(r.err, "Could not load " + named + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(access((copy + "/gr-conf.cfg").c_str(), F_OK), -1) << "no settings written";
    }
}

TEST(Loaders, ALevelSetOfAnotherSizePlaysOnWithOneWarning) {
    fx_reset();
    fx_plain_cavern(0);
    const std::string whole = fx_level_bytes();
    ASSERT_EQ(whole.size(), 14920u);
    // 746 is a twentieth of 14920, the next two sizes miss it by one byte on either side, and 0 is
    // a file that exists but is empty. The last one must give the warning and play on, unlike a
    // missing file, which ends the start.
    for (size_t size : {size_t{746}, size_t{14919}, size_t{14921}, size_t{0}}) {
        SCOPED_TRACE(size);
        const std::string dir = fx_data_dir();
        std::string bytes = whole.substr(0, size);
        // Matters for 14921, where substr yields the 14920 bytes there are and one zero byte is
        // added.
        bytes.resize(size, '\0');
        std::ofstream(dir + "/set0.lev", std::ios::binary | std::ios::trunc) << bytes;
        std::string exe = dir + "/grottan";
        ChildResult r = run_child([&] {
            hl_reset();
            hl_key_hold(5, 60, GRK_F10);
            char *argv[] = {&exe[0], nullptr};
            GrottanMain(1, argv);
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Level set set0.lev is " + std::to_string(size) + " bytes, not 14920\n");
        EXPECT_NE(r.out.find("\nGrottan BeOS V1.6.2.\n"), std::string::npos) << "played on to the quit";
    }
}
