// The window, the magnified copy of the frame buffer and the palette.
// The game draws into the shared 8-bit gr_fb; only the flush magnifies it,
// by a whole factor, nearest neighbour, so every game pixel is a square.
#include <allegro.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>
#include "platform/allegro/allegro_backend.h"
#include "platform/backend.h"
#include "platform/gr.h"

namespace {
BITMAP *magnified = nullptr;   // the display's size; rows written directly
int factor = 1;
// The frame last copied to the window: only the band of rows that changed
// since is magnified and copied again (the window keeps the rest).
u8 shown[640 * 480];
bool shown_valid = false;
PALETTE allegro_pal;

void on_close_button() { gr_quit_request = 1; }
END_OF_FUNCTION(on_close_button)

// The first SIGTERM or SIGINT asks for the orderly quit; a second one while
// that is still pending ends the program at once, should a loop not listen.
void on_signal(int sig) {
    if (gr_quit_request) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    gr_quit_request = 1;
}

void rest_without_allegro(int ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

void fail(const char *why) {
    std::fprintf(stderr, "grottan: no display available (%s)\n", why);
    std::exit(1);
}

// The largest whole factor, at most 4, at which the window fits the desktop
// (leaving room for a title bar and a panel).
int desktop_factor(int w, int h) {
    int dw = 0, dh = 0;
    if (get_desktop_resolution(&dw, &dh) != 0 || dw <= 0 || dh <= 0) return 1;
    int k = 4;
    while (k > 1 && (w * k > dw || h * k > dh - 48)) --k;
    return k;
}

bool open_window(int w, int h) {
    int k = (gr_scale >= 1 && gr_scale <= 4) ? gr_scale : desktop_factor(w, h);
    for (; k >= 1; --k) {
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w * k, h * k, 0, 0) == 0) {
            factor = k;
            return true;
        }
    }
    return false;
}

// Each game pixel becomes k bytes of one row of the magnified bitmap.
template <int K>
void widen(u8 *dst, const u8 *src, int w) {
    for (int x = 0; x < w; ++x, dst += K) {
        const u8 c = src[x];
        for (int i = 0; i < K; ++i) dst[i] = c;
    }
}
}  // namespace

void gr_gfx_init() {
    gr_set_offsets();
    if (!al_display_available()) fail("is DISPLAY set?");
    // Right after another Allegro program has left the display, the start
    // of the library can fail once; it is given a few tries.
    int tries = 0;
    while (allegro_init() != 0 && ++tries < 5) rest_without_allegro(200);
    if (tries == 5) {
        static char why[160];
        std::snprintf(why, sizeof why, "the graphics library would not start: %s", allegro_error);
        fail(why);
    }
    install_keyboard();
    install_timer();
    set_color_depth(8);

    bool ok = false;
    if (scrnwidth == 640) {   // "--fullscreen": a full-screen mode, else a window
        ok = set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, scrnwidth, scrnheight, 0, 0) == 0;
        factor = 1;
    }
    if (!ok) ok = open_window(scrnwidth, scrnheight);
    if (!ok) {
        static char why[160];
        std::snprintf(why, sizeof why, "no graphics mode could be set: %s", allegro_error);
        allegro_exit();
        fail(why);
    }
    // The flush writes whole magnified rows: a smaller mode than asked for
    // would be written past, so it is refused.
    if (SCREEN_W < scrnwidth * factor || SCREEN_H < scrnheight * factor) {
        allegro_exit();
        fail("the graphics mode is smaller than asked for");
    }
    set_window_title("Grottan");
    LOCK_FUNCTION(on_close_button);
    set_close_button_callback(on_close_button);
    // After allegro_init, which puts handlers of its own on these signals.
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);

    gr_fb_create(scrnwidth, scrnheight);
    magnified = create_bitmap(SCREEN_W, SCREEN_H);
    if (!gr_fb || !magnified) {
        allegro_exit();
        fail("out of memory for the frame buffer");
    }
    clear_to_color(magnified, 0);
    shown_valid = false;
    al_retrace_start();
    al_sound_init();
    al_keys_sample();
}

void gr_gfx_shutdown() {
    clear_keybuf();
    if (magnified) destroy_bitmap(magnified);
    magnified = nullptr;
    gr_fb_destroy();
    al_sound_shutdown();
    al_retrace_stop();
    set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
    allegro_exit();   // closes the window
    al_ticklog_write();
}

void gr_gfx_waitvr() {
    al_retrace_wait();
    ++gr_retraces;
    al_sound_follow_clock();
    al_keys_sample();
}

void gr_gfx_flush() {
    gr_gfx_waitvr();
    if (!gr_fb || !magnified) return;
    const long long started = al_ticklog_on() ? al_now_ns() : 0;
    const int w = scrnwidth, h = scrnheight, k = factor, row = w * k;
    const bool fits = static_cast<size_t>(w) * h <= sizeof shown;
    int top = 0, bottom = h - 1;
    if (fits && shown_valid) {
        while (top < h && !std::memcmp(gr_fb + top * w, shown + top * w, w)) ++top;
        if (top == h) {   // nothing changed: the window shows it already
            if (started) al_ticklog_flush(al_now_ns() - started);
            return;
        }
        while (bottom > top && !std::memcmp(gr_fb + bottom * w, shown + bottom * w, w)) --bottom;
    }
    for (int y = top; y <= bottom; ++y) {
        const u8 *src = gr_fb + static_cast<size_t>(y) * w;
        u8 *dst = magnified->line[y * k];
        switch (k) {
        case 1: std::memcpy(dst, src, w); break;
        case 2: widen<2>(dst, src, w); break;
        case 3: widen<3>(dst, src, w); break;
        default: widen<4>(dst, src, w); break;
        }
        for (int r = 1; r < k; ++r) std::memcpy(magnified->line[y * k + r], dst, row);
    }
    blit(magnified, screen, 0, top * k, 0, top * k, SCREEN_W, (bottom - top + 1) * k);
    if (fits) {
        std::memcpy(shown + top * w, gr_fb + top * w, static_cast<size_t>(bottom - top + 1) * w);
        shown_valid = true;
    }
    if (started) al_ticklog_flush(al_now_ns() - started);
}

// Setting a palette waits for the retrace, as it would on real hardware.
void gr_gfx_palset(const u8 *pal) {
    gr_gfx_waitvr();
    std::memcpy(gr_curpal, pal, sizeof gr_curpal);
    // Allegro looks components up in 64-entry tables; a byte above 63 from a
    // bad palette file would read past them, so it is clamped to full.
    auto c = [](u8 v) { return static_cast<unsigned char>(v > 63 ? 63 : v); };
    for (int i = 0; i < 256; ++i) {
        allegro_pal[i].r = c(pal[3 * i]);
        allegro_pal[i].g = c(pal[3 * i + 1]);
        allegro_pal[i].b = c(pal[3 * i + 2]);
    }
    set_palette_range(allegro_pal, 0, 255, FALSE);   // the wait is done above
}
