// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the graphics files, back to back in loading order; a
// plain cavern, the title, the preferences and the game-over scene are drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "fuzz_common.h"
#include "platform/gr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fz_load_graphics_once();
    fz_fresh_world();
    size_t pos = 0;
    for (const GfxFile &f : gfx_files) {
        size_t n = size - pos < static_cast<size_t>(f.size) ? size - pos : static_cast<size_t>(f.size);
        std::memcpy(f.data, data + pos, n);
        pos += n;
    }
    cleargame();
    for (int L = 0; L < NUM_CAVERNS; ++L) {
        map[L][15 * 32 + 5] = static_cast<u8>(L % 8);
        for (int k = 0; k < 4; ++k) { HROBOx[L][k] = 0xFFFF; VROBOx[L][k] = 0xFFFF; }
        for (int k = 0; k < 5; ++k) KEYx[L][k] = 0xFFFF;
        AIR[L] = 40;
    }
    GameSetup();
    for (int i = 0; i < 30 && MODE == 2; ++i) DoGame();
    MODE = 0; TITLEm = 0;
    for (int i = 0; i < 3; ++i) Titles();
    TITLEm = 4; PREFSm = 0;
    for (int i = 0; i < 3; ++i) Titles();
    MODE = 2; GAMEm = 4; OVERm = 0;
    for (int i = 0; i < 5; ++i) DoGame();
    gr_gfx_shutdown();
    return 0;
}
