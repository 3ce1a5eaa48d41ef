// SPDX-License-Identifier: GPL-3.0-or-later
// Control of the headless back end: a memory frame buffer, a retrace counter
// that advances without real time, key states scripted by retrace number and
// a log of every sound call. Tests and tools drive the real game through it.
#pragma once
#include <string>
#include <vector>
#include "data/types.h"

struct HlSound {
    u32 retrace;      // gr_retraces when the call was made
    std::string op;   // "jump", "jump2", "pick", "die", "playmod", "stopmod", "mute", "unmute"
    long arg;         // the call's argument (0 where there is none)
};

// Forget every script, log and counter; the next gr_gfx_init starts afresh.
void hl_reset();
// From retrace `retrace` on (inclusive), physical key `key` is down or up.
void hl_key_event(u32 retrace, int key, bool down);
// Key down on retraces [from, to), up from `to` on.
void hl_key_hold(u32 from, u32 to, int key);
// Set a key now; it is seen from the next sampling on.
void hl_set_key(int key, bool down);
// The window loses (false) or gains (true) the keyboard focus now; a loss
// is seen at the next key sampling, which lets go of every key.
void hl_focus(bool focused);
// The gamepads plugged in, as they read from the next key sampling on
// (count 0: none).
struct PadState;
void hl_set_pads(const PadState *pads, int count);
// Called at every retrace before the keys are sampled (nullptr for none).
void hl_set_retrace_hook(void (*hook)(u32 retrace));
// Called at every key sampling (each retrace, and every gr_keyb_update, which
// also runs while the game is paused and no retrace passes), before the
// snapshot is taken.
void hl_set_sample_hook(void (*hook)());
// Ask the program to quit once this many retraces have passed (0: never).
void hl_set_quit_at(u32 retrace);

u32 hl_retraces();
u32 hl_flushes();
// The bitmap as drawn now, and as it was at the last flush (what is shown).
const u8 *hl_framebuffer();
const u8 *hl_shown();
int hl_width();
int hl_height();
// The palette made current last, and the one current at the last flush.
const u8 *hl_palette();
const u8 *hl_shown_palette();
const std::vector<HlSound> &hl_sound_log();
void hl_clear_sound_log();
// True while the tune is muted by gr_snd_mute.
bool hl_muted();
// Whether the game has asked the window to show its pause sign.
bool hl_pause_sign();
