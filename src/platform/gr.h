// SPDX-License-Identifier: GPL-3.0-or-later
// The game's only window on the machine: display, palettes, keys and sound.
// Everything here is implemented twice, once over Allegro for the real
// program and once headless for tests and tools; the pixel, palette and key
// table code is shared and lives in the core library.
#pragma once
#include "data/types.h"

// ---- display -------------------------------------------------------------
extern s32 cl_width, cl_height;      // size asked for on the command line
extern s32 scrnwidth, scrnheight;    // size in use
extern s32 xoffset, yoffset;         // play screen centred in the display

extern u8 PALmain[768], PALblack[768], PALwhite[768], PALfade[768], PALover[768];

void gr_gfx_init();
void gr_gfx_shutdown();
void gr_gfx_waitvr();                // next tick of the steady 60 Hz retrace clock
void gr_gfx_flush();                 // waitvr, then show the bitmap
void gr_gfx_palset(const u8 *pal);   // make a palette current (waits one tick)

// The pixel calls come once a pixel from every drawing loop, so they are
// inline over the off-screen bitmap (backend.h): a call and a clip each.
extern u8 *gr_fb;
inline bool gr_gfx_inside(int x, int y) { return gr_fb && x >= 0 && y >= 0 && x < scrnwidth && y < scrnheight; }
// Display coordinates. Outside the bitmap a read gives 255, as Allegro's -1
// cut to eight bits.
inline void gr_gfx_putpixel2(int x, int y, int colour) {
    if (gr_gfx_inside(x, y)) gr_fb[y * scrnwidth + x] = static_cast<u8>(colour);
}
inline int gr_gfx_getpixel2(int x, int y) { return gr_gfx_inside(x, y) ? gr_fb[y * scrnwidth + x] : 255; }
void gr_gfx_fillbox2(int x, int y, int w, int h, int colour);
// n pixels of one row from src, cut to the bitmap as each pixel would be:
// a row of a sprite or a glyph in one copy instead of n clipped stores.
void gr_gfx_putrow2(int x, int y, const u8 *src, int n);
// Play-screen coordinates (offsets added).
inline void gr_gfx_putpixel(int x, int y, int colour) { gr_gfx_putpixel2(x + xoffset, y + yoffset, colour); }
inline int gr_gfx_getpixel(int x, int y) { return gr_gfx_getpixel2(x + xoffset, y + yoffset); }
inline void gr_gfx_putrow(int x, int y, const u8 *src, int n) { gr_gfx_putrow2(x + xoffset, y + yoffset, src, n); }
void gr_gfx_fillbox(int x, int y, int w, int h, int colour);
void gr_gfx_cls(int colour);
// Whether the window shows its "PAUSED" sign over the picture; the bitmap is
// not touched, and headless nothing is drawn.
void gr_gfx_pausesign(int shown);

int PaletteFade(const u8 *target, u8 *work);
void RotPal();

// ---- keyboard -------------------------------------------------------------
int gr_keyb_pressed(int code);       // logical (scan-code numbered) key test
void gr_keyb_update();

// ---- sound ----------------------------------------------------------------
void gr_snd_playmod(int position);
void gr_snd_stopmod();
int gr_snd_getmodpos();
void gr_snd_update();
void gr_snd_jump(unsigned f);
void gr_snd_jump2(unsigned f);
void gr_snd_pick(int rate);
void gr_snd_die(int rate);
void gr_snd_mute();
void gr_snd_unmute();
// Pitches (MIDI note numbers) of the tune's notes sounding now, up to max;
// returns how many. The title's piano shows them.
int gr_snd_sounding(u8 *notes, int max);

// ---- program life ---------------------------------------------------------
// True once the window's close button, SIGTERM/SIGINT or (headless) the end
// of the script asks the program to quit; the mode loop treats it like F10.
int gr_sys_quit_requested();
// From the start of main: SIGINT, SIGTERM and SIGHUP raise the quit request
// (a second one while it is pending ends the program at once), and SIGXFSZ
// is ignored, so that a write past the file-size limit simply fails.
void gr_sys_catch_signals();
// Called before the display opens: a signal caught until then ends the
// program here, by that same signal, with nothing shown or written.
void gr_sys_leave_if_signalled();
// No signal caught yet (main may run more than once in one process).
void gr_sys_forget_signals();
// The directory for the files the platform keeps for the player (re-bound
// keys, volumes); "" is the working directory. The shell names it before
// gr_gfx_init.
void gr_sys_filedir(const char *dir);

// Window magnification asked for with "--scale N" (1..64); 0 picks the
// largest whole factor that fits the desktop.
extern int gr_scale;
