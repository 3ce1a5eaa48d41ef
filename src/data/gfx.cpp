// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the raw graphics files and the main palette.
#include <cstdio>
#include <cstdlib>
#include "data/datafile.h"
#include "data/gfx.h"
#include "platform/gr.h"

// Owns the graphics arrays and fills them at start-up. loadgfx walks gfx_files and passes each
// entry to loadfile, which ends the program if a file cannot be opened or read. The paths are
// relative, so the working directory must be the one holding gfxdata/.
u8 GFXair[2048], GFXblocks[6656], GFXconv[2560], GFXgorble[512], GFXexit[5376];
u8 GFXfant[6144], GFXfill[2112], GFXfinal[16384], fontb[6144], fonts[4608];
u8 GFXhouse[1024], GFXhrobo[30720], GFXkey[1088], GFXkong[1024], GFXload[512];
u8 GFXover[512], GFXpiano[16384], GFXpkeys[1024], GFXsky[2048], GFXsun[384];
u8 GFXswitch[128], GFXtplate[2048], GFXvrobo[7168], GFXpobby[4096], GFXwin[4864];

// The read length is the sizeof of the array, so F needs a real array with its size in view; a
// pointer would give the pointer's size.
#define F(name, array) {"gfxdata/" name, array, static_cast<long>(sizeof array)}
const GfxFile gfx_files[26] = {
    F("air", GFXair),       F("blocks", GFXblocks), F("conv", GFXconv),
    F("gorble", GFXgorble), F("exits", GFXexit),    F("fant", GFXfant),
    F("fill", GFXfill),     F("final", GFXfinal),   F("fontb", fontb),
    F("fonts", fonts),      F("house", GFXhouse),   F("hrobo", GFXhrobo),
    F("keys", GFXkey),      F("kong", GFXkong),     F("load", GFXload),
    F("over", GFXover),     F("piano", GFXpiano),   F("pkeys", GFXpkeys),
    F("sky", GFXsky),       F("sun", GFXsun),       F("switch", GFXswitch),
    F("tplate", GFXtplate), F("vrobo", GFXvrobo),   F("pobby", GFXpobby),
    F("win", GFXwin),       F("palmain", PALmain),
};
#undef F

void loadfile(const char *path, u8 *buffer, long length) {
    FILE *fp = open_data_file(path);
    size_t got = fp ? std::fread(buffer, 1, static_cast<size_t>(length), fp) : 0;
    (void)got;   // a short file fills only the start of its array
    // A short file is not an error: ferror is set by a failed read, not by reaching the end.
    if (!fp || std::ferror(fp)) {
        std::fprintf(stderr, "Could not load %s\n", path);
        std::exit(-1);
    }
    std::fclose(fp);
}

void loadgfx() {
    for (const GfxFile &f : gfx_files) loadfile(f.path, f.data, f.size);
}
