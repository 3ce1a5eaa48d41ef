// SPDX-License-Identifier: GPL-3.0-or-later
// What the shared platform code keeps for the two back ends.
#pragma once
#include <string>
#include "data/types.h"

// The off-screen bitmap: scrnwidth x scrnheight bytes, row-major. The game
// draws only through the gr_gfx_ pixel operations, which clip to it.
extern u8 *gr_fb;
// The palette last made current with gr_gfx_palset.
extern u8 gr_curpal[768];
// Retraces waited for since the program started.
extern u32 gr_retraces;
// Set by the back end when the program is asked to quit from outside.
extern volatile int gr_quit_request;

// The quit signals held back (true) or let through again (false) by the
// calling thread; a signal that came meanwhile is delivered at the release.
void gr_sys_hold_signals(bool hold);

void gr_fb_create(int w, int h);
void gr_fb_destroy();
void gr_set_offsets();

// Called by a back end right after it has filled gr_keys for a retrace;
// recording and playback of key states hook in here.
void gr_after_key_sample();

// A file of the platform's in the directory named by gr_sys_filedir.
std::string gr_file_path(const char *name);
