// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a level-set file (the first 14,920) and a key script
// (the rest): the cavern picked by the last byte is played for a while, then
// shown by the demo until it moves on, which draws its completed picture.
#include <cstddef>
#include <cstdint>
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "fuzz_common.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fz_load_graphics_once();
    fz_fresh_world();
    cleargame();
    size_t nlev = size < static_cast<size_t>(LEVEL_FILE_SIZE) ? size : LEVEL_FILE_SIZE;
    loadgame_bytes(data, static_cast<long>(nlev));
    const uint8_t *keys = data + nlev;
    size_t nkeys = size - nlev;
    GameSetup();
    LEVEL = static_cast<u8>(size ? data[size - 1] % NUM_CAVERNS : 0);
    ChangeLevelCheat();
    const u8 cavern = LEVEL;
    fz_play(keys, nkeys, 400);

    // Nobody touches the keys during the demo, or it would leave at once.
    gr_gfx_init();
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    MODE = 1;
    LEVEL = cavern;
    DemoSetup();
    for (int i = 0; i < 64 && MODE == 1 && DEMOm == 1; ++i) DoDemo();
    gr_gfx_shutdown();
    return 0;
}
