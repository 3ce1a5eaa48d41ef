// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-reference: the least a program can do and still look like the
// game on the desktop. It opens the same window at the same magnification
// through the game's own display code, shows one fixed cavern picture, and
// then only flushes it at the 60 Hz retrace clock until F10, the close
// button or the retrace count asked for. What the game costs beyond this
// is the game's own doing.
//   grottan-reference [--retraces N] [--cavern N] [--scale N]
// The data files are read from the program's directory, as the game does.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/backend.h"
#include "platform/gr.h"

namespace {
void to_program_dir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = 0;
    if (char *slash = std::strrchr(exe, '/')) {
        *slash = 0;
        if (chdir(exe[0] ? exe : "/") != 0) return;
    }
}

long number_after(int &i, int argc, char **argv) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "grottan-reference: %s needs a number\n", argv[i]);
        std::exit(2);
    }
    return std::strtol(argv[++i], nullptr, 10);
}
}  // namespace

int main(int argc, char **argv) {
    unsigned long retraces = 0;   // 0: until F10 or the close button
    int cavern = 18;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--retraces")) {
            retraces = static_cast<unsigned long>(number_after(i, argc, argv));
        } else if (!std::strcmp(argv[i], "--cavern")) {
            const long c = number_after(i, argc, argv);
            cavern = c >= 0 && c < NUM_CAVERNS ? static_cast<int>(c) : 0;
        } else if (!std::strcmp(argv[i], "--scale")) {
            const long k = number_after(i, argc, argv);
            gr_scale = k >= 1 && k <= 4 ? static_cast<int>(k) : 0;
        } else {
            std::fprintf(stderr, "usage: grottan-reference [--retraces N] [--cavern N] [--scale N]\n");
            return 2;
        }
    }
    to_program_dir();
    loadgfx();
    loadgame();

    // The game's start-up order: the display, its palette, a cleared frame.
    gr_gfx_init();
    gr_gfx_palset(PALmain);
    gr_gfx_cls(0);
    gr_gfx_flush();

    // The fixed picture: a cavern as its first frame of play shows it,
    // drawn once.
    LEVEL = static_cast<u8>(cavern);
    CopyLevelInfo();
    DrawLevel();

    while (!gr_sys_quit_requested() && (retraces == 0 || gr_retraces < retraces)) {
        gr_gfx_flush();
        gr_keyb_update();
        if (gr_keyb_pressed(68)) break;
    }

    gr_gfx_cls(0);
    gr_gfx_palset(PALblack);
    gr_gfx_flush();
    gr_gfx_shutdown();
    return 0;
}
