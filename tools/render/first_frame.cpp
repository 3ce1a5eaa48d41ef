// SPDX-License-Identifier: GPL-3.0-or-later
// The cavern as a new game shows it: map and furniture, the name plate, the
// status panel, the guardians after their first step and the miner standing
// at his start.
#include "first_frame.h"
#include <cstdio>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "render/render.h"

void rf_load_graphics(const char *dir) {
    for (const GfxFile &f : gfx_files) {
        std::string path = std::string(dir) + "/" + f.path;
        loadfile(path.c_str(), f.data, f.size);
    }
}

bool rf_load_levels(const char *path) {
    FILE *fp = std::fopen(path, "rb");
    if (!fp) return false;
    std::vector<u8> bytes(LEVEL_FILE_SIZE);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    cleargame();
    loadgame_bytes(bytes.data(), static_cast<long>(n));
    return true;
}

void rf_open_display() {
    hl_reset();
    cl_width = 320;
    cl_height = 240;
    gr_gfx_init();
    gr_gfx_palset(PALmain);
}

void rf_draw_cavern(int level) {
    // A game just started: three lives, no score, the tune on.
    ResetGameCounters();
    LEVEL = static_cast<u8>(level);
    LIVES = 3;
    MUSICon = 1;
    old = 0;
    CopyLevelInfo();
    DrawCavernScene();

    // The miner is drawn before the guardians, as the cavern set-up does,
    // so he finds an empty collision mask; he does not move here.
    PutPobby();
    cPOBBYxold[old] = cPOBBYx & 0xF8;
    cPOBBYyold[old] = cPOBBYy;
    DoHRobo();
    DoVRobo();
    DoSpecialRobo();

    INK = 0;
    PAPER = 0;
    DrawStartPanel();
}
