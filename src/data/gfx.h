// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics arrays, each exactly the size of its file under gfxdata/.
#pragma once
#include "data/types.h"

extern u8 GFXair[2048];      // 256 x 8 air strip
extern u8 GFXblocks[6656];   // 104 blocks of 8 x 8
extern u8 GFXconv[2560];     // 10 conveyor sets of four 8 x 8 frames
extern u8 GFXgorble[512];    // two 16 x 16 frames of the lair guardian
extern u8 GFXexit[5376];     // 21 exits of 16 x 16
extern u8 GFXfant[6144];     // 96 shade masks of 8 x 8 for the big font
extern u8 GFXfill[2112];     // 16 x 24 and 72 x 24 title pictures
extern u8 GFXfinal[16384];   // 256 x 64 final picture
extern u8 fontb[6144];       // big font, 96 glyphs of 8 x 8
extern u8 fonts[4608];       // small font, 72 glyphs (4 x 6 used of 8 x 8)
extern u8 GFXhouse[1024];    // 32 x 32 house of the ending
extern u8 GFXhrobo[30720];   // 120 frames of 16 x 16
extern u8 GFXkey[1088];      // 17 keys of 8 x 8
extern u8 GFXkong[1024];     // four 16 x 16 ape frames
extern u8 GFXload[512];      // two 32 x 8 block pictures
extern u8 GFXover[512];      // plinth and boot, 16 x 16 each
extern u8 GFXpiano[16384];   // 256 x 64 keyboard
extern u8 GFXpkeys[1024];    // eight 8 x 16 piano keys
extern u8 GFXsky[2048];      // eight 16 x 16 skylab frames
extern u8 GFXsun[384];       // 24 x 16 sun
extern u8 GFXswitch[128];    // two 8 x 8 switch frames
extern u8 GFXtplate[2048];   // 256 x 8 name plate
extern u8 GFXvrobo[7168];    // 28 frames of 16 x 16
extern u8 GFXpobby[4096];    // 16 frames of the miner
extern u8 GFXwin[4864];      // 19 frames of the ending's window

// One graphics file: its name under the executable's directory and its array.
struct GfxFile {
    const char *path;
    u8 *data;
    long size;
};
// The 25 graphics files and the main palette, in loading order.
extern const GfxFile gfx_files[26];

// Opens path, or prints "Could not load <path>" on stderr and exits with -1;
// reads up to length bytes into buffer.
void loadfile(const char *path, u8 *buffer, long length);
// Every file of gfx_files in order; the first missing one ends the program.
void loadgfx();
