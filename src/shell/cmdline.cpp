// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, the help text and the version banner.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "shell/replay.h"
#include "shell/shell.h"

u8 ResetHigh = 0;
char VERSION[10] = "V1.6.2";
s32 cheat_lives = 3;

// How the command line ends the program; tests and the fuzzer catch it.
void (*cmdline_exit)(int status) = std::exit;

static const char help_text[] =
    "\n\t-f\t--file\t<name>\tUse <name> for level data\n"
    "\t-h\t--help\t\tThis screen.\n"
    "\t-v\t--version\tVersion details.\n"
    "\t-fs\t\t\tForce Sound Configuration.\n"
    "\t-rh\t\t\tReset HiScore.\n\n"
    // Options added for desktops, one line each after the original text.
    "\t--scale <n>\t\tMagnify the window n times.\n"
    "\t--record <file>\t\tWrite the keys of every retrace to <file>.\n"
    "\t--play <file>\t\tPlay the keys recorded in <file> back.\n";

void usage() { std::fputs(help_text, stdout); }

// Three credit lines follow the first: a role padded to 17 characters, then
// a name with a contact address.
static const char *const credits[3][2] = {
    {"Code and design", "The Grottan developers (code@grottan.invalid)"},
    {"Pictures", "The Grottan developers (art@grottan.invalid)"},
    {"Sound, caverns", "The Grottan developers (sound@grottan.invalid)"},
};

void version() {
    std::printf("\nGrottan BeOS %s.\n", VERSION);
    for (const auto &c : credits) std::printf("%-17s%s\n", c[0], c[1]);
    std::printf("\n");
}

// An option's bad value is named with the option ("--scale 0"). Nothing
// here may need freeing: the fuzzer leaves through cmdline_exit by longjmp.
static void bad_option(const char *arg, const char *value = nullptr) {
    if (value) std::printf("Bad option: %s %s", arg, value);
    else std::printf("Bad option: %s", arg);
    usage();
    std::fflush(stdout);
    cmdline_exit(-1);
}

void cmdline(int argc, char **argv) {
    cheat_lives = 3;
    cl_width = 320;
    cl_height = 240;
    replay_clear();
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            usage();
            std::fflush(stdout);
            cmdline_exit(0);
        } else if (!std::strcmp(a, "-v") || !std::strcmp(a, "--version")) {
            version();
            std::fflush(stdout);
            cmdline_exit(0);
        } else if (!std::strcmp(a, "-f") || !std::strcmp(a, "--file")) {
            if (i + 1 >= argc) bad_option(a);   // no name follows
            std::strncpy(dataname, argv[++i], 79);
            dataname[79] = 0;
            dataname_path = UserFile(dataname, false);
            if (dataname_path == dataname) dataname_path.clear();
        } else if (!std::strcmp(a, "-fs")) {
            // accepted; the sound drivers are always chosen automatically
        } else if (!std::strcmp(a, "-rh")) {
            ResetHigh = 1;
        } else if (!std::strcmp(a, "--cheat")) {
            cheat_lives = 12;
            std::printf("\nExtra lives cheat enabled\n");
        } else if (!std::strcmp(a, "--fullscreen")) {
            cl_width = 640;
            cl_height = 480;
            std::printf("\nFullscreen mode enabled (640x480)\n");
        } else if (!std::strcmp(a, "--scale")) {
            if (i + 1 >= argc) bad_option(a);
            const char *n = argv[++i];
            // Any whole factor; one larger than the monitor takes is reduced
            // when the window opens.
            char *end = nullptr;
            const long k = std::strtol(n, &end, 10);
            if (n[0] < '1' || n[0] > '9' || *end || k > 64) bad_option(a, n);
            gr_scale = static_cast<int>(k);
        } else if (!std::strcmp(a, "--record")) {
            if (i + 1 >= argc) { bad_option(a); return; }
            replay_record_to(UserFile(argv[++i], true).c_str());
        } else if (!std::strcmp(a, "--play")) {
            if (i + 1 >= argc) { bad_option(a); return; }
            // An unreadable or malformed replay stops the program here,
            // before anything is loaded; the reason is on stderr.
            if (!replay_play_from(UserFile(argv[++i], false).c_str())) {
                std::fflush(stdout);
                cmdline_exit(-1);
            }
        } else {
            bad_option(a);
        }
    }
}
