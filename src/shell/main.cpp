// The life of the program: start-up, the mode loop and the orderly quit.
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "render/render.h"
#include "shell/shell.h"

// Every data file is opened by a relative name, so the program first moves
// to the directory that holds its executable.
static void change_to_program_dir(const char *argv0) {
    char dir[256];
    const char *slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    std::string path;
    if (slash) {
        path.assign(argv0, slash - argv0);
        if (path.empty()) path = "/";
    } else {
        // Started through PATH: ask the system where the executable is.
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return;
        exe[n] = 0;
        const char *s = std::strrchr(exe, '/');
        if (!s) return;
        path.assign(exe, s - exe);
        if (path.empty()) path = "/";
    }
    if (path.size() > 255) return;   // longer than the buffer: stay where we are
    std::memcpy(dir, path.c_str(), path.size() + 1);
    if (chdir(dir) != 0) return;
}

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
    std::memset(PALblack, 0, sizeof PALblack);
    cleargame();
}

int GrottanMain(int argc, char **argv) {
    reset_program_state();
    change_to_program_dir(argc > 0 ? argv[0] : nullptr);
    cmdline(argc, argv);
    LoadInfo();
    if (ResetHigh == 1) HISCORE = 0;
    loadgfx();
    loadgame();
    // The platform keeps the player's keys and volumes beside the settings.
    gr_sys_filedir(std::filesystem::path(SettingsPath()).parent_path().c_str());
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
    SaveInfo();
    version();
    std::fflush(stdout);
    return 0;
}
