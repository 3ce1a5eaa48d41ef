// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixture.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "render/render.h"

// Builds the state that game tests start from, straight in the game's global tables, and can write
// those tables out as data files. The reset comes first, since it clears the graphics and mode
// variables; a cavern is then drawn from characters and its other fields set, and tests may
// overwrite single fields before play. The same tables feed the level-set serialiser and the
// scratch directory. The remaining helpers step the real game loop over whatever the tables hold.
void fx_reset() {
    hl_reset();
    cleargame();
    for (const GfxFile &f : gfx_files) std::memset(f.data, 0, f.size);
    // A palette whose entries all differ, so colours can be told apart.
    for (int i = 0; i < 768; ++i) PALmain[i] = static_cast<u8>((i * 7) & 63);
    std::memset(PALblack, 0, 768);
    std::memset(PALwhite, 63, 768);
    std::memcpy(PALfade, PALmain, 768);
    std::memcpy(PALover, PALmain, 768);
    MODE = 2; GAMEm = 1; LEVEL = 0; SCORE = 0; HISCORE = 0; LIVES = 3;
    SPEED = 0; PAUSE = 0; MUSICon = 1; MUSICtype = 0; CHEAT = 0; CHEATp = 0; CHEATh = 0;
    EXTRA = 10000; EXTRAdelta = 10000; EXTRAm = 0; EXTRAc = 0;
    INK = 7; PAPER = 0;
    cl_width = 320; cl_height = 240;
    // Comes after the width and height above, so that both are set when the display opens.
    gr_gfx_init();
}

void fx_map(int level, const char *const rows[16]) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 32; ++c) {
            // A character without a case of its own, '.' and ' ' among them, becomes background 0.
            u8 v = 0;
            switch (rows[r][c]) {
            case '=': v = 1; break;
            case '-': v = 2; break;
            case '#': v = 3; break;
            case '~': v = 4; break;
            case 'x': v = 5; break;
            case 'X': v = 6; break;
            case '>': v = 7; break;
            default: v = 0; break;
            }
            // Cells run row by row, 32 to a row: row 13, column 5 is cell 13 * 32 + 5 = 421.
            map[level][r * 32 + c] = v;
        }
}

void fx_plain_cavern(int level) {
    static const char *const rows[16] = {
        "################################",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "#..............................#",
        "################################",
    };
    fx_map(level, rows);
    // Exactly 32 characters are copied, without the terminator; the 33rd byte of the title field
    // stays as it was.
    std::memcpy(title[level], "         Fixture Cavern         ", 32);
    BORDER[level] = 2;
    BGpaper[level] = 0;
    // For map codes 1 to 6 the picture number equals the code and the ink is the code plus 3, so a
    // wall (code 3) has picture 3 and ink 6. No two kinds share an ink.
    PLAT1ink[level] = 4; PLAT1gfx[level] = 1;
    PLAT2ink[level] = 5; PLAT2gfx[level] = 2;
    WALLink[level] = 6; WALLgfx[level] = 3;
    CRUMBink[level] = 7; CRUMBgfx[level] = 4;
    KILL1ink[level] = 8; KILL1gfx[level] = 5;
    KILL2ink[level] = 9; KILL2gfx[level] = 6;
    CONVink[level] = 10; CONVgfx[level] = 0;
    // At y 104 the miner's 16 pixels end at 120, the top of row 15 (15 * 8), so he starts on the
    // floor.
    POBBYsx[level] = 32; POBBYsy[level] = 104; POBBYsd[level] = 0;
    CONVx[level] = 0; CONVy[level] = 0; CONVd[level] = 0; CONVl[level] = 0;
    // NONE16 marks a key slot as empty. A test that wants a key must fill the slot after this
    // call.
    for (int k = 0; k < 5; ++k) { KEYx[level][k] = NONE16; KEYy[level][k] = NONE16; KEYs[level][k] = 0; }
    for (int k = 0; k < 2; ++k) { SWITCHx[level][k] = 0; SWITCHy[level][k] = 0; SWITCHs[level][k] = 0; }
    EXITx[level] = 200; EXITy[level] = 104; EXITgfx[level] = 0;
    AIR[level] = 200;
    for (int k = 0; k < 4; ++k) {
        HROBOx[level][k] = NONE16;
        VROBOx[level][k] = NONE16;
    }
}

std::string fx_level_bytes() {
    // Serialise through a scratch run of the loader's own layout: write each
    // table field in file order by reading it back from a probe record.
    std::string out(LEVEL_FILE_SIZE, '\0');
    // The layout is mirrored here on purpose: a test of the loader then
    // compares two independent descriptions of the record.
    for (int L = 0; L < NUM_CAVERNS; ++L) {
        std::string r;
        auto b = [&r](const u8 *p, int n) { r.append(reinterpret_cast<const char *>(p), n); };
        // Words go out low byte first: 300 becomes 44, 1 and the empty mark 65535 becomes 255,
        // 255.
        auto w = [&r](const u16 *p, int n) {
            for (int i = 0; i < n; ++i) { r.push_back(char(p[i] & 255)); r.push_back(char(p[i] >> 8)); }
        };
        // The order of these calls is the file format; nothing in the record names a field. The
        // map takes bytes 0 to 511, the title 512 to 544, and the miner's start x lands at 569.
        // Moving one call shifts each field after it.
        b(map[L], 512); b(title[L], 33); b(&BORDER[L], 1); b(&BGink[L], 1); b(&BGpaper[L], 1);
        b(&PLAT1ink[L], 1); b(&PLAT1paper[L], 1); b(&PLAT1gfx[L], 1);
        b(&PLAT2ink[L], 1); b(&PLAT2paper[L], 1); b(&PLAT2gfx[L], 1);
        b(&WALLink[L], 1); b(&WALLpaper[L], 1); b(&WALLgfx[L], 1);
        b(&CRUMBink[L], 1); b(&CRUMBpaper[L], 1); b(&CRUMBgfx[L], 1);
        b(&KILL1ink[L], 1); b(&KILL1paper[L], 1); b(&KILL1gfx[L], 1);
        b(&KILL2ink[L], 1); b(&KILL2paper[L], 1); b(&KILL2gfx[L], 1);
        b(&CONVink[L], 1); b(&CONVpaper[L], 1); b(&CONVgfx[L], 1);
        w(&POBBYsx[L], 1); w(&POBBYsy[L], 1); b(&POBBYsd[L], 1);
        w(&CONVx[L], 1); w(&CONVy[L], 1); b(&CONVd[L], 1); b(&CONVl[L], 1);
        w(KEYx[L], 5); w(KEYy[L], 5); b(&KEYgfx[L], 1); b(KEYs[L], 5);
        w(SWITCHx[L], 2); w(SWITCHy[L], 2); b(SWITCHs[L], 2);
        w(&EXITx[L], 1); w(&EXITy[L], 1); b(&EXITgfx[L], 1); b(&AIR[L], 1);
        b(HROBOink[L], 4); b(HROBOpaper[L], 4); w(HROBOx[L], 4); w(HROBOy[L], 4);
        w(HROBOmin[L], 4); w(HROBOmax[L], 4); b(HROBOd[L], 4); b(HROBOs[L], 4);
        w(HROBOgfx[L], 4); b(HROBOflip[L], 4); b(HROBOanim[L], 4);
        b(VROBOink[L], 4); b(VROBOpaper[L], 4); w(VROBOx[L], 4); w(VROBOy[L], 4);
        w(VROBOmin[L], 4); w(VROBOmax[L], 4); b(VROBOd[L], 4); b(VROBOs[L], 4);
        w(VROBOgfx[L], 4); b(VROBOanim[L], 4);
        // The record must come to exactly LEVEL_RECORD_SIZE bytes, or this replacement would shift
        // the caverns behind it and change the file's length.
        out.replace(static_cast<size_t>(L) * LEVEL_RECORD_SIZE, LEVEL_RECORD_SIZE, r);
    }
    return out;
}

static void write_file(const std::string &path, const void *data, size_t n) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) { std::perror(path.c_str()); std::abort(); }
    std::fwrite(data, 1, n, fp);
    std::fclose(fp);
}

// mkdtemp writes the final name into its argument, hence the local array. The directory is left in
// place for the caller.
std::string fx_data_dir() {
    char tmpl[] = "/tmp/grottan-fx-XXXXXX";
    char *d = mkdtemp(tmpl);
    if (!d) std::abort();
    std::string dir = d;
    // fopen creates no directories, so this one has to exist before the graphics files are
    // written.
    mkdir((dir + "/gfxdata").c_str(), 0755);
    for (const GfxFile &f : gfx_files) write_file(dir + "/" + f.path, f.data, f.size);
    std::string lev = fx_level_bytes();
    write_file(dir + "/set0.lev", lev.data(), lev.size());
    return dir;
}

void fx_play_frames(int n) {
    for (int i = 0; i < n; ++i) DoGame();
}

// The key sample follows the step here, the reverse of fx_frame, which samples first.
void fx_pass(int n) {
    for (int i = 0; i < n; ++i) {
        DoGame();
        gr_keyb_update();
    }
}

bool fx_start_game() {
    fx_reset();
    fx_plain_cavern(0);
    // Placed after fx_plain_cavern, which empties the key slots. At y 8 the key hangs 96 pixels
    // above the miner's y of 104.
    KEYx[0][0] = 8; KEYy[0][0] = 8; KEYs[0][0] = 1;
    POBBYsx[0] = 128;
    cheat_lives = 3;
    // Step 0 makes the first pass set the game up. It has to leave GAMEm at 1, which is checked
    // before the second pass plays a frame.
    GAMEm = 0;
    fx_pass();
    if (GAMEm != 1) return false;
    fx_pass();
    return true;
}
