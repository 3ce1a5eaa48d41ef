// SPDX-License-Identifier: GPL-3.0-or-later
// The whole build: every source under assets/ into the files the game loads.
#include <sys/stat.h>
#include <cstdio>
#include "assetc.h"
#include "data/gfx.h"
#include "data/levels.h"

namespace assetc {

namespace {
void put(const std::string &path, const Bytes &b) {
    if (!write_bytes(path, b)) throw AssetError(path, 0, "cannot write");
}
std::string need_text(const std::string &path) {
    bool ok = false;
    std::string t = read_text(path, ok);
    if (!ok) throw AssetError(path, 0, "cannot read");
    return t;
}
}  // namespace

int build_all(const std::string &src, const std::string &out) {
    int warnings = 0;
    ::mkdir(out.c_str(), 0755);
    ::mkdir((out + "/gfxdata").c_str(), 0755);

    for (const GfxFile &g : gfx_files) {
        std::string rel = g.path;                    // "gfxdata/air"
        std::string base = rel.substr(rel.find('/') + 1);
        if (base == "palmain") {
            std::string p = src + "/palette.pal";
            put(out + "/" + rel, compile_palette(need_text(p), p));
            continue;
        }
        std::string p = src + "/gfx/" + base + ".gfx";
        bool ok = false;
        std::string text = read_text(p, ok);
        if (!ok) {
            // The artwork arrives file by file; until then the game gets zeros.
            std::fprintf(stderr, "assetc: warning: %s is missing, writing %ld zero bytes\n", p.c_str(), g.size);
            ++warnings;
            put(out + "/" + rel, Bytes(static_cast<size_t>(g.size), 0));
            continue;
        }
        put(out + "/" + rel, compile_gfx(text, p, g.size));
    }

    // The set is written by the game's own level-set writer, the one the
    // cavern editor saves with.
    cleargame();
    for (int c = 0; c < NUM_CAVERNS; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "/caverns/%02d.cave", c);
        std::string p = src + name;
        loadgame_record(c, compile_cave(need_text(p), p).data());
    }
    Bytes levels(LEVEL_FILE_SIZE);
    savegame_bytes(levels.data());
    put(out + "/set0.lev", levels);

    if (!write_wav(out + "/pick.wav", synth_pick()) || !write_wav(out + "/jump.wav", synth_jump()) ||
        !write_wav(out + "/die.wav", synth_die()))
        throw AssetError(out, 0, "cannot write the samples");

    std::string score = src + "/music/game.score";
    put(out + "/game.mid", write_midi(compile_score(need_text(score), score)));
    return warnings;
}

}  // namespace assetc
