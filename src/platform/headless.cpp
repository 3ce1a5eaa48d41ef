// SPDX-License-Identifier: GPL-3.0-or-later
// The headless back end: no window, no clock, no sound device.
#include <cstring>
#include <map>
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keybind.h"
#include "platform/keys.h"
#include "platform/music.h"

namespace {
std::multimap<u32, std::pair<int, bool>> events;   // retrace -> (key, down)
void (*retrace_hook)(u32) = nullptr;
void (*sample_hook)() = nullptr;
u32 quit_at = 0;
u32 flushes = 0;
std::vector<u8> shown;
u8 shown_pal[768];
std::vector<HlSound> sounds;
u8 live_keys[GRK_COUNT];
PadState pads[PAD_MAX];   // the scripted gamepads, read at every sample like real ones
int pad_count = 0;
bool pause_sign = false;

void log_sound(const char *op, long arg) { sounds.push_back({gr_retraces, op, arg}); }

// Bring the live key states up to this retrace and take the snapshot.
void sample_keys() {
    if (sample_hook) sample_hook();
    while (!events.empty() && events.begin()->first <= gr_retraces) {
        auto e = events.begin()->second;
        if (e.first > 0 && e.first < GRK_COUNT) live_keys[e.first] = e.second ? 1 : 0;
        events.erase(events.begin());
    }
    pad_feed(pads, pad_count);
    kb_sample(live_keys);   // a lost focus clears live_keys, as a real window does
    gr_after_key_sample();
}
}  // namespace

void hl_reset() {
    events.clear();
    retrace_hook = nullptr;
    sample_hook = nullptr;
    quit_at = 0;
    flushes = 0;
    shown.clear();
    std::memset(shown_pal, 0, sizeof shown_pal);
    sounds.clear();
    mus_stop();
    mus_set_muted(false);
    std::memset(live_keys, 0, sizeof live_keys);
    std::memset(gr_keys, 0, sizeof gr_keys);
    pad_count = 0;
    pause_sign = false;
    kb_defaults();
    gr_retraces = 0;
    gr_quit_request = 0;
}

void hl_key_event(u32 retrace, int key, bool down) { events.insert({retrace, {key, down}}); }
void hl_key_hold(u32 from, u32 to, int key) {
    hl_key_event(from, key, true);
    hl_key_event(to, key, false);
}
void hl_set_key(int key, bool down) {
    if (key > 0 && key < GRK_COUNT) live_keys[key] = down ? 1 : 0;
}
void hl_focus(bool focused) {
    if (focused) kb_focus_in();
    else kb_focus_out();
}
void hl_set_pads(const PadState *p, int count) {
    pad_count = count < 0 ? 0 : count > PAD_MAX ? PAD_MAX : count;
    for (int i = 0; i < pad_count; ++i) pads[i] = p[i];
}
void hl_set_retrace_hook(void (*hook)(u32)) { retrace_hook = hook; }
void hl_set_sample_hook(void (*hook)()) { sample_hook = hook; }
void hl_set_quit_at(u32 retrace) { quit_at = retrace; }

u32 hl_retraces() { return gr_retraces; }
u32 hl_flushes() { return flushes; }
const u8 *hl_framebuffer() { return gr_fb; }
const u8 *hl_shown() { return shown.empty() ? gr_fb : shown.data(); }
int hl_width() { return scrnwidth; }
int hl_height() { return scrnheight; }
const u8 *hl_palette() { return gr_curpal; }
const u8 *hl_shown_palette() { return shown_pal; }
const std::vector<HlSound> &hl_sound_log() { return sounds; }
void hl_clear_sound_log() { sounds.clear(); }
bool hl_muted() { return mus_muted(); }
bool hl_pause_sign() { return pause_sign; }

// ---- the gr_ operations that need a back end --------------------------------

void gr_gfx_init() {
    gr_set_offsets();
    gr_fb_create(scrnwidth, scrnheight);
    std::memset(gr_curpal, 0, sizeof gr_curpal);
    mus_load_file("game.mid");   // no tune: silent, as on a machine without it
    sample_keys();
}

void gr_gfx_shutdown() { gr_fb_destroy(); }

void gr_gfx_waitvr() {
    ++gr_retraces;
    if (retrace_hook) retrace_hook(gr_retraces);
    if (quit_at && gr_retraces >= quit_at) gr_quit_request = 1;
    sample_keys();
}

void gr_gfx_flush() {
    gr_gfx_waitvr();
    ++flushes;
    if (gr_fb) shown.assign(gr_fb, gr_fb + static_cast<size_t>(scrnwidth) * scrnheight);
    std::memcpy(shown_pal, gr_curpal, sizeof shown_pal);
}

// Setting a palette waits for the retrace, as it does on real hardware.
void gr_gfx_palset(const u8 *pal) {
    gr_gfx_waitvr();
    std::memcpy(gr_curpal, pal, sizeof gr_curpal);
}

void gr_gfx_pausesign(int shown) { pause_sign = shown != 0; }

void gr_keyb_update() { sample_keys(); }

// The sound calls are logged; the tune's position and notes come from the
// music clock, exactly as the real back end reports them.
void gr_snd_playmod(int position) {
    log_sound("playmod", position);
    mus_start(position, gr_retraces);
}
void gr_snd_stopmod() {
    log_sound("stopmod", 0);
    mus_stop();
}
void gr_snd_update() {}
void gr_snd_jump(unsigned f) { log_sound("jump", f); }
void gr_snd_jump2(unsigned f) { log_sound("jump2", f); }
void gr_snd_pick(int rate) { log_sound("pick", rate); }
void gr_snd_die(int rate) { log_sound("die", rate); }
void gr_snd_mute() {
    mus_set_muted(true);
    log_sound("mute", 0);
}
void gr_snd_unmute() {
    mus_set_muted(false);
    log_sound("unmute", 0);
}
