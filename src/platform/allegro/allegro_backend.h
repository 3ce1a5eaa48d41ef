// SPDX-License-Identifier: GPL-3.0-or-later
// What the pieces of the Allegro back end tell each other. Only the files in
// this directory include <allegro.h>.
#pragma once

// True when an X display can be opened (display_probe.cpp).
bool al_display_available();

// Allegro's background work without its 1 kHz thread (bgman.cpp): installed
// before allegro_init; the X input is pumped before each key sample, and the
// sound driver's callbacks registered between begin and end get a thread
// that wakes every `wake_ns`.
void al_bg_install();
void al_bg_pump_input();
void al_bg_sound_setup_begin();
void al_bg_sound_setup_end(long wake_ns);
void al_bg_sound_stop();

// The window's WM_CLASS, title and icon: class and icon before allegro_init
// creates the window, the title before a mode maps it (identity.cpp).
void al_identity_before_init();
void al_identity_after_init();
void al_identity_icon(const char *search_title);   // once the window is up

// The steady 60 Hz retrace clock (retrace.cpp).
void al_retrace_start();
void al_retrace_stop();
void al_retrace_wait();          // block until the next tick
void al_retrace_idle();          // the same, for a loop with nothing to do
void al_ticklog_write();         // GROTTAN_TICKLOG: the tick times, at the end
bool al_ticklog_on();
long long al_now_ns();           // monotonic clock
void al_ticklog_flush(long long ns);   // how long one flush took

// Key sampling into gr_keys (keyboard.cpp), the gamepads folded in; the
// pads' controller layer started with the player's mapping file, and ended.
void al_keys_sample();
void al_pad_init(const char *mapping_file);
void al_pad_shutdown();

// What the desktop says (xdesk.cpp), for the window found by `title`: the
// monitor it is on (RandR; the screen without it), the work area its
// panels leave (false when it names none), and full screen asked of the
// window manager (or, without one, the window moved onto the monitor).
bool al_desk_monitor(const char *title, int *x, int *y, int *w, int *h);
bool al_desk_work_area(int *w, int *h);
bool al_desk_fullscreen(const char *title, bool on, int x, int y);
bool al_desk_set_icon(const char *title, const char *const *xpm);
void al_desk_close();

// Between the window and the full screen on the window's monitor; the last
// frame is drawn again (display.cpp).
void al_display_toggle();
bool al_display_full_screen();
// Once a key sample: the volume display up after a step, down 1.5 s later.
void al_overlay_update();

// The picture magnified by the X server into Allegro's window (xview.cpp).
// xv_open finds the window by the title it was just given; false when the
// server or the window cannot do it, and the display keeps Allegro's path.
bool xv_open(const char *title, int w, int h, int factor, int x, int y);
void xv_close();
bool xv_active();
void xv_set_palette(const unsigned char *pal);   // 768 6-bit components
void xv_put(const unsigned char *src, int pitch, int x0, int x1, int top, int bottom);
void xv_sync();                                  // once a retrace: exposures, and send

// Sound (sound.cpp); whether a sound server or card is there (sound_device.cpp).
bool al_sound_device_present();
// The mixer played straight into a PulseAudio server (pulse_out.cpp): true
// when the sound is installed so, at `rate` in `fragments` of `fragment`
// frames; false when no server can be reached.
bool al_pulse_sound(int rate, int fragment, int fragments);
void al_sound_init();
void al_sound_shutdown();
void al_sound_follow_clock();     // at every retrace and key sample: the tune on the clock, its output fed
void al_sound_volume_changed();  // the tune's volume after a step

// The tune's output, a ring on one voice of the mixer (tune_stream.cpp).
bool al_tune_open(int rate);
void al_tune_close();
void al_tune_volume(int level);       // 0..255
// Renders ahead of the mixer; `restarted`: the clock was started or stopped,
// so what is queued of the old tune is replaced.
void al_tune_feed(bool restarted);
