// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_common.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "render/render.h"

// Gives fuzz inputs a repeatable headless game to run in. The graphics are loaded once into this
// copy, which fz_fresh_world puts back over whatever an input wrote there, so the load must come
// first or blank graphics are restored. fz_play then drives the game and closes the display.
static u8 saved_gfx[26][32768];

void fz_load_graphics_once() {
    static bool done = false;
    if (done) return;
    done = true;
    const char *dir = std::getenv("GROTTAN_DATA");
    for (int i = 0; i < 26; ++i) {
        const GfxFile &f = gfx_files[i];
        // Zeroed first, so a missing or short file leaves zeros behind.
        std::memset(f.data, 0, f.size);
        if (dir) {
            std::string p = std::string(dir) + "/" + f.path;
            if (FILE *fp = std::fopen(p.c_str(), "rb")) {
                size_t got = std::fread(f.data, 1, f.size, fp);
                (void)got;
                std::fclose(fp);
            }
        }
        std::memcpy(saved_gfx[i], f.data, f.size);
    }
}

void fz_fresh_world() {
    for (int i = 0; i < 26; ++i) std::memcpy(gfx_files[i].data, saved_gfx[i], gfx_files[i].size);
    hl_reset();
    cl_width = 320;
    cl_height = 240;
    gr_gfx_init();
    std::memset(PALblack, 0, 768);
    // MODE 2 is what lets the loop in fz_play run.
    MODE = 2; GAMEm = 0; TITLEm = 0; DEMOm = 0; PREFSm = 0; OVERm = 0; LASTm = 0;
    CHEAT = 0; CHEATp = 0; CHEATh = 0; PAUSE = 0; MUSICon = 1; SPEED = 0;
    LEVEL = 0; SCORE = 0; HISCORE = 0; cheat_lives = 3; KWARN = 0; MUSICtype = 0;
    INK = 7; PAPER = 0;
}

void fz_play(const uint8_t *keys, size_t nkeys, int frames) {
    static const int bits[6] = {GRK_O, GRK_P, GRK_SPACE, GRK_A, GRK_H, GRK_ESC};
    for (int f = 0; f < frames && MODE == 2; ++f) {
        // The script repeats: with 5 key bytes, frame 7 uses keys[2]. A byte of 5 holds O and
        // Space.
        u8 k = nkeys ? keys[f % nkeys] : 0;
        for (int b = 0; b < 6; ++b) hl_set_key(bits[b], (k >> b) & 1);
        DoGame();
    }
    gr_gfx_shutdown();
}
