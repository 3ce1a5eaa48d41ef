// Arbitrary bytes as a level-set file (the first 14,920) and a key script
// (the rest): every cavern picked by the last byte is played for a while.
#include <cstddef>
#include <cstdint>
#include "data/levels.h"
#include "flow/game.h"
#include "fuzz_common.h"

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
    fz_play(keys, nkeys, 400);
    return 0;
}
