// SPDX-License-Identifier: GPL-3.0-or-later
// The physical keys, read from Allegro's key array once per retrace, and the
// gamepads (read through SDL), folded together into the snapshot gr_keys
// that the game's key tests read (keybind.cpp does the folding).
#include <allegro.h>
#include "platform/allegro/allegro_backend.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/keybind.h"
#include "platform/keys.h"
#include "platform/sdl/pad_watch.h"

namespace {
// Allegro key for each GRK_ key; 0 for GRK_NONE and GRK_OTHER.
const int allegro_key[GRK_COUNT] = {
    0, KEY_ESC,
    KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0,
    KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P,
    KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L,
    KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M,
    KEY_ENTER, KEY_SPACE, KEY_TAB, KEY_BACKSPACE,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6,
    KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN,
    KEY_LSHIFT, KEY_RSHIFT, KEY_LCONTROL, KEY_RCONTROL, KEY_ALT, KEY_ALTGR,
    KEY_MINUS, KEY_EQUALS, 0,
};
static_assert(sizeof allegro_key / sizeof allegro_key[0] == GRK_COUNT, "one Allegro key per GRK_ key");

// Allegro keys with a GRK_ key of their own; every other held key is GRK_OTHER.
bool named[KEY_MAX];
bool named_ready = false;
u8 phys[GRK_COUNT];

void read_pad() {
    PadState pads[PAD_MAX];
    pad_feed(pads, padwatch_read(pads, PAD_MAX));
}
}  // namespace

// SDL's controller layer starts when a pad may be there; without it the
// keys alone play.
void al_pad_init(const char *mapping_file) {
    pad_reset();
    padwatch_init(mapping_file, stderr);
}

void al_pad_shutdown() {
    padwatch_shutdown();
    pad_reset();
}

void al_keys_sample() {
    if (!named_ready) {
        for (int k = 1; k < GRK_COUNT; ++k)
            if (allegro_key[k] > 0 && allegro_key[k] < KEY_MAX) named[allegro_key[k]] = true;
        named_ready = true;
    }
    al_bg_pump_input();
    if (keyboard_needs_poll()) poll_keyboard();
    for (int k = 1; k < GRK_COUNT; ++k) phys[k] = allegro_key[k] ? (key[allegro_key[k]] ? 1 : 0) : 0;
    u8 other = 0;
    for (int k = 1; k < KEY_MAX; ++k)
        if (!named[k] && key[k]) other = 1;
    phys[GRK_OTHER] = other;
    read_pad();
    // The focus went elsewhere: no key stays held in Allegro's array either,
    // until it is pressed again (a release the window never heard would
    // otherwise leave it down).
    if (kb_sample(phys)) {
        for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
        clear_keybuf();
    }
    for (int n = kb_take_fullscreen_toggles(); n > 0; --n) al_display_toggle();
    al_overlay_update();
    al_sound_follow_clock();   // a paused game samples keys without retraces; the tune plays on
    gr_after_key_sample();
}

// A paused game runs the mode loop without waiting for any retrace. After a
// run of such passes each one waits for the next tick of the clock, so a
// game paused in the background (a lost focus) keeps no processor busy. The
// retrace count does not move, so the game sees no difference; the short
// runs of passes without a wait at the changes of screen are not slowed.
void gr_keyb_update() {
    static u32 last_retrace = 0;
    static int passes_without_retrace = 0;
    if (gr_retraces != last_retrace) {
        last_retrace = gr_retraces;
        passes_without_retrace = 0;
    } else if (passes_without_retrace < 64) {
        ++passes_without_retrace;
    } else {
        al_retrace_idle();
    }
    al_keys_sample();
}
