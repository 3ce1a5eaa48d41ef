// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a level-set file (the first 14,920) and a key script
// (the rest). The last byte picks a cavern (its low seven bits) and what is
// done with it: started as a game and played for a few frames, or, with the
// top bit set, shown by the demo for a few passes. Each input costs one or
// two cavern starts and a few dozen frames, so the fuzzer tries hundreds of
// caverns a second; the frames after those add little that the first do not.
#include <cstddef>
#include <cstdint>
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "fuzz_common.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"

// Frames of play, or passes of the demo, for one input.
static const int kFrames = 12;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fz_load_graphics_once();
    fz_fresh_world();
    cleargame();
    size_t nlev = size < static_cast<size_t>(LEVEL_FILE_SIZE) ? size : LEVEL_FILE_SIZE;
    loadgame_bytes(data, static_cast<long>(nlev));
    const uint8_t *keys = data + nlev;
    size_t nkeys = size - nlev;
    const u8 last = size ? data[size - 1] : 0;
    const u8 cavern = static_cast<u8>((last & 0x7F) % NUM_CAVERNS);
    if (last & 0x80) {
        // Nobody touches the keys during the demo, or it would leave at once.
        for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
        MODE = 1;
        LEVEL = cavern;
        DemoSetup();
        for (int i = 0; i < kFrames && MODE == 1 && DEMOm == 1; ++i) DoDemo();
        gr_gfx_shutdown();
        return 0;
    }
    GameSetup();   // cavern 0
    if (cavern != 0) {
        LEVEL = cavern;
        ChangeLevelCheat();
    }
    fz_play(keys, nkeys, kFrames);
    return 0;
}
