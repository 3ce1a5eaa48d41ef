// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a replay file: it is parsed, and whatever parses is
// played into a game of the real caverns for a bounded number of passes of
// the mode loop (a paused game takes passes without retraces, so the bound
// is on passes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "data/levels.h"
#include "flow/game.h"
#include "fuzz_common.h"
#include "platform/gr.h"
#include "shell/replay.h"

// The game's own caverns, from $GROTTAN_DATA, read once.
static void load_levels_once() {
    static bool done = false;
    if (done) return;
    done = true;
    cleargame();
    const char *dir = std::getenv("GROTTAN_DATA");
    if (!dir) return;
    std::vector<u8> bytes(LEVEL_FILE_SIZE);
    if (std::FILE *fp = std::fopen((std::string(dir) + "/set0.lev").c_str(), "rb")) {
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
        loadgame_bytes(bytes.data(), static_cast<long>(got));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fz_load_graphics_once();
    load_levels_once();
    const std::string text(reinterpret_cast<const char *>(data), size);
    ReplayScript script;
    std::string err;
    if (!replay_parse(text, script, err)) return 0;
    fz_fresh_world();
    replay_play_script(script);
    if (script.settings.speed >= 0) SPEED = static_cast<u8>(script.settings.speed & 3);
    GameSetup();
    for (int pass = 0; pass < 1500 && MODE == 2; ++pass) {
        DoGame();
        gr_keyb_update();
    }
    replay_clear();
    gr_gfx_shutdown();
    return 0;
}
