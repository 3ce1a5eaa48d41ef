// SPDX-License-Identifier: GPL-3.0-or-later
// The life of the program: start-up, the mode loop and the orderly quit.
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/dirs.h"
#include "platform/gr.h"
#include "render/render.h"
#include "shell/replay.h"
#include "shell/shell.h"

// Globals with a start value, back to it, so main can run more than once in
// one process (the headless runner and the tests do).
static void reset_program_state() {
    MODE = 3; GAMEm = 0; TITLEm = 0; DEMOm = 0; PREFSm = 0;
    OVERm = 0; LASTm = 0; CHEAT = 0; CHEATp = 0; CHEATh = 0;
    PAUSE = 0; MUSICon = 1; LEVEL = 0; SCORE = 0; LIVES = 3;
    HISCORE = 0; SPEED = 2; KWARN = 0; MUSICtype = 0; VidMode = 4;
    INK = 7; PAPER = 0; LOADp = 0; ResetHigh = 0; gr_scale = 0;
    std::memset(dataname, 0, sizeof dataname);
    std::strcpy(dataname, "set0.lev");
    dataname_path.clear();
    std::memset(PALblack, 0, sizeof PALblack);
    cleargame();
    gr_sys_forget_signals();
}

int GrottanMain(int argc, char **argv) {
    reset_program_state();
    gr_sys_catch_signals();
    EnterProgramDir(argc > 0 ? argv[0] : nullptr);
    cmdline(argc, argv);
    LoadInfo();
    if (ResetHigh == 1) HISCORE = 0;
    loadgfx();
    loadgame();
    // The platform keeps the player's keys and volumes beside the settings.
    gr_sys_filedir(dir_of(SettingsPath()).c_str());
    // A signal during the loading ends the program before a window opens;
    // from here on it asks for the orderly quit.
    gr_sys_leave_if_signalled();
    gr_gfx_init();
    gr_gfx_palset(PALmain);
    gr_gfx_cls(0);
    gr_gfx_flush();

    int quit = 0;
    while (!quit) {
        switch (MODE) {
        case 0: Titles(); break;
        case 1: DoDemo(); break;
        case 2: DoGame(); break;
        case 3: DoLoading(); break;
        default: break;
        }
        gr_keyb_update();
        if (gr_keyb_pressed(68) || gr_sys_quit_requested()) quit = 1;
    }

    gr_gfx_cls(0);
    gr_gfx_palset(PALblack);
    gr_gfx_flush();
    gr_gfx_shutdown();
    replay_restore_player_settings();
    SaveInfo();
    version();
    std::fflush(stdout);
    return 0;
}
