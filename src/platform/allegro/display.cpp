// SPDX-License-Identifier: GPL-3.0-or-later
// The window, the magnified copy of the frame buffer and the palette.
// The game draws into the shared 8-bit gr_fb; only the flush magnifies it,
// by a whole factor, nearest neighbour, so every game pixel is a square.
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <unistd.h>
#include "platform/allegro/allegro_backend.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/keybind.h"
#include "platform/pause_sign.h"
#include "platform/volume.h"
#include "platform/window_fit.h"

namespace {
// The picture at `factor` times the game's size, rows written directly, and
// where it sits on the screen (centred when the screen is the desktop's).
BITMAP *magnified = nullptr;
int factor = 1, pic_x = 0, pic_y = 0;
int window_factor = 1;     // the window's, kept for the way back from full screen
bool full_screen = false;
// The frame last shown: the window is always drawn from this copy, so a
// redraw after a toggle or under the volume display shows exactly the frame
// the game last flushed, not one it is drawing. Only the band of rows that
// changed since the last flush is magnified and copied again.
u8 shown[640 * 480];
bool shown_valid = false;
PALETTE allegro_pal;
// With the server magnifying (xview.cpp): the shown frame with the volume
// display and the pause sign painted over it at the game's size, while
// they are up.
u8 composed[640 * 480];

// The volume display over the picture's top left corner, while it is up.
bool overlay_up = false;
long long overlay_until = 0;
u32 overlay_seen = 0;
bool volume_unsaved = false;
// The pause sign in the middle of the top border, while the game is paused.
bool sign_up = false;

void on_close_button() { gr_quit_request = 1; }
END_OF_FUNCTION(on_close_button)
void on_switch_out() { kb_focus_out(); }
END_OF_FUNCTION(on_switch_out)
void on_switch_in() { kb_focus_in(); }
END_OF_FUNCTION(on_switch_in)

void rest_without_allegro(int ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

void fail(const char *why) {
    std::fprintf(stderr, "grottan: no display available (%s)\n", why);
    std::exit(1);
}

// Our window, found on the server by a title no other window has for the
// moment of the search.
template <typename F>
auto with_search_title(F search) {
    static unsigned searches = 0;
    char title[80];
    std::snprintf(title, sizeof title, "Grottan %ld %u %lld", static_cast<long>(getpid()), ++searches,
                  al_now_ns());
    set_window_title(title);
    auto result = search(title);
    set_window_title("Grottan");
    return result;
}

// The largest whole factor at which the window, with a title bar, fits the
// desktop's work area (the screen less a panel where the desktop names no
// work area); "--scale" asks for one, kept if it fits the monitor.
int desktop_factor(int w, int h) {
    int mx = 0, my = 0, mw = 0, mh = 0, ww = 0, wh = 0;
    if (!with_search_title([&](const char *t) { return al_desk_monitor(t, &mx, &my, &mw, &mh); }) &&
        (get_desktop_resolution(&mw, &mh) != 0 || mw <= 0 || mh <= 0))
        return gr_scale >= 1 ? gr_scale : 1;
    if (gr_scale >= 1) {
        const int most = fit_factor(w, h, mw, mh);
        if (gr_scale <= most || most < 1) return gr_scale;
        std::fprintf(stderr, "grottan: --scale %d does not fit the %dx%d monitor; %d does\n", gr_scale, mw, mh, most);
        return most;
    }
    const bool area = al_desk_work_area(&ww, &wh);
    // A work area spans every monitor; the window's monitor bounds it too.
    if (area && ww > mw) ww = mw;
    if (area && wh > mh) wh = mh;
    return fit_window_factor(w, h, area, ww, wh, mw, mh);
}

bool open_window(int w, int h, int k) {
    for (; k >= 1; --k) {
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w * k, h * k, 0, 0) == 0) {
            factor = window_factor = k;
            pic_x = pic_y = 0;
            full_screen = false;
            return true;
        }
    }
    return false;
}

// Full screen: the game's own window, made the size of the monitor it is on
// and asked of the window manager as a full-screen window (no mode switch,
// no override-redirect, no grab, so a Wayland compositor's X server still
// gives it the keyboard and puts it above its panel). The picture is
// centred at the largest whole factor that fits.
bool open_full_screen(int w, int h) {
    int mx = 0, my = 0, mw = 0, mh = 0;
    if (!with_search_title([&](const char *t) { return al_desk_monitor(t, &mx, &my, &mw, &mh); }) &&
        get_desktop_resolution(&mw, &mh) != 0)
        return false;
    if (mw < w || mh < h) return false;
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, mw, mh, 0, 0) != 0) return false;
    const int k = fit_factor(w, h, SCREEN_W, SCREEN_H);
    factor = k < 1 ? 1 : k;
    pic_x = (SCREEN_W - w * factor) / 2;
    pic_y = (SCREEN_H - h * factor) / 2;
    full_screen = true;
    with_search_title([&](const char *t) { return al_desk_fullscreen(t, true, mx, my); });
    return true;
}

// Each game pixel becomes k bytes of one row of the magnified bitmap.
template <int K>
void widen(u8 *dst, const u8 *src, int w) {
    for (int x = 0; x < w; ++x, dst += K) {
        const u8 c = src[x];
        for (int i = 0; i < K; ++i) dst[i] = c;
    }
}

// Columns x0..x1-1 of game rows top..bottom, from the shown frame into the
// magnified picture.
void magnify(int x0, int x1, int top, int bottom) {
    const int w = scrnwidth, k = factor, n = x1 - x0;
    for (int y = top; y <= bottom; ++y) {
        const u8 *src = shown + static_cast<size_t>(y) * w + x0;
        u8 *dst = magnified->line[y * k] + x0 * k;
        switch (k) {
        case 1: std::memcpy(dst, src, n); break;
        case 2: widen<2>(dst, src, n); break;
        case 3: widen<3>(dst, src, n); break;
        case 4: widen<4>(dst, src, n); break;
        default:
            for (int x = 0; x < n; ++x) std::memset(dst + x * k, src[x], k);
            break;
        }
        for (int r = 1; r < k; ++r) std::memcpy(magnified->line[y * k + r] + x0 * k, dst, n * k);
    }
}

void magnify_rows(int top, int bottom) { magnify(0, scrnwidth, top, bottom); }

// The first and one past the last column where two rows differ: eight bytes
// at a time from each end, then byte by byte.
void changed_span(const u8 *a, const u8 *b, int w, int *lo, int *hi) {
    int l = 0, r = w;
    for (uint64_t p, q; l + 8 <= w; l += 8) {
        std::memcpy(&p, a + l, 8);
        std::memcpy(&q, b + l, 8);
        if (p != q) break;
    }
    while (l < w && a[l] == b[l]) ++l;
    for (uint64_t p, q; r - 8 >= l; r -= 8) {
        std::memcpy(&p, a + r - 8, 8);
        std::memcpy(&q, b + r - 8, 8);
        if (p != q) break;
    }
    while (r > l && a[r - 1] == b[r - 1]) --r;
    *lo = l;
    *hi = r;
}

// The volume display sits in the picture's top border at (4, 4), one unit a
// game pixel.
const int OVERLAY_AT = 4;
int clamp_row(int y) { return y < scrnheight - 1 ? y : scrnheight - 1; }
int overlay_rows_bottom() { return clamp_row(OVERLAY_AT + vol_overlay_height(1) - 1); }
int sign_rows_top() { return pause_sign_y(); }
int sign_rows_bottom() { return clamp_row(pause_sign_y() + pause_sign_height(1) - 1); }

bool overlays_up() { return overlay_up || sign_up; }

// Widens game rows top..bottom over the rows of what is painted over them.
void overlay_rows(int *top, int *bottom) {
    if (overlay_up) {
        if (*top > OVERLAY_AT) *top = OVERLAY_AT;
        if (*bottom < overlay_rows_bottom()) *bottom = overlay_rows_bottom();
    }
    if (sign_up) {
        if (*top > sign_rows_top()) *top = sign_rows_top();
        if (*bottom < sign_rows_bottom()) *bottom = sign_rows_bottom();
    }
}

// What is up painted into a picture of the frame magnified `scale` times,
// in the brightest and darkest colours of the palette.
void paint_overlays(u8 *pixels, int pitch, int w, int h, int scale) {
    u8 ink = 255, paper = 0;
    vol_overlay_colours(gr_curpal, &ink, &paper);
    if (overlay_up)
        vol_overlay_paint(pixels, pitch, w, h, OVERLAY_AT * scale, OVERLAY_AT * scale, scale, ink, paper);
    if (sign_up) pause_sign_paint(pixels, pitch, w, h, pause_sign_x() * scale, pause_sign_y() * scale, scale, ink, paper);
}

// Game rows top..bottom to the server, which magnifies them; with the
// volume display or the pause sign up, their rows go too, painted over the
// frame.
void present_xv(int top, int bottom) {
    const int w = scrnwidth;
    if (!overlays_up()) {
        xv_put(shown, w, 0, w, top, bottom);
        return;
    }
    overlay_rows(&top, &bottom);
    const size_t from = static_cast<size_t>(w) * top;
    std::memcpy(composed + from, shown + from, static_cast<size_t>(w) * (bottom - top + 1));
    paint_overlays(composed, w, w, scrnheight, 1);
    xv_put(composed, w, 0, w, top, bottom);
}

// Game rows top..bottom from the shown frame to the screen, with what is
// painted over them while it is up.
void present(int top, int bottom) {
    if (top > bottom) return;
    if (xv_active()) {
        present_xv(top, bottom);
        return;
    }
    if (!magnified || !screen) return;
    if (overlays_up()) overlay_rows(&top, &bottom);
    magnify_rows(top, bottom);
    if (overlays_up())
        paint_overlays(magnified->line[0], static_cast<int>(magnified->line[1] - magnified->line[0]), magnified->w,
                       magnified->h, factor);
    const int y0 = top * factor, y1 = (bottom + 1) * factor;
    blit(magnified, screen, 0, y0, pic_x, pic_y + y0, magnified->w, y1 - y0);
}

// Columns x0..x1-1 of game rows top..bottom to the screen. With something
// painted over the frame, whole rows go, so that it is painted over them.
void present_rect(int x0, int x1, int top, int bottom) {
    if (overlays_up()) {
        present(top, bottom);
        return;
    }
    if (xv_active()) {
        xv_put(shown, scrnwidth, x0, x1, top, bottom);
        return;
    }
    if (!magnified || !screen || top > bottom || x0 >= x1) return;
    magnify(x0, x1, top, bottom);
    const int k = factor;
    blit(magnified, screen, x0 * k, top * k, pic_x + x0 * k, pic_y + top * k, (x1 - x0) * k,
         (bottom - top + 1) * k);
}

// The window is handed to the server's magnification when it can take it.
// Unmagnified there is nothing for the server to do: Allegro's own copy
// converts the same 76,800 pixels on a flush or a palette change, and the
// program keeps no second picture for the server.
bool start_server_magnification() {
    if (std::getenv("GROTTAN_ALLEGRO_FLUSH")) return false;   // Allegro's own copy, to compare
    if (factor == 1) return false;
    return with_search_title(
        [](const char *t) { return xv_open(t, scrnwidth, scrnheight, factor, pic_x, pic_y); });
}

// The palette as the window shows it: six bits a component.
void palette_bytes(u8 *out) {
    for (int i = 0; i < 256; ++i) {
        out[3 * i] = allegro_pal[i].r;
        out[3 * i + 1] = allegro_pal[i].g;
        out[3 * i + 2] = allegro_pal[i].b;
    }
}

// Everything a fresh screen needs: the server's magnification or else the
// picture's bitmap at the new size, the palette, the callbacks, and the
// whole last frame drawn again.
bool after_mode_set() {
    if (magnified) destroy_bitmap(magnified);
    magnified = nullptr;
    set_close_button_callback(on_close_button);
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_display_switch_callback(SWITCH_OUT, on_switch_out);
    set_display_switch_callback(SWITCH_IN, on_switch_in);
    if (start_server_magnification()) {
        u8 pal[768];
        palette_bytes(pal);
        xv_set_palette(pal);
        present(0, scrnheight - 1);
        xv_sync();
        return true;
    }
    magnified = create_bitmap(scrnwidth * factor, scrnheight * factor);
    if (!magnified || magnified->h < 2) return false;
    clear_to_color(magnified, 0);
    set_palette(allegro_pal);
    clear_to_color(screen, 0);
    present(0, scrnheight - 1);
    return true;
}
}  // namespace

// F11 or Alt+Enter: between the window and the full screen. The game's
// bitmap and palette are not touched; the last frame is drawn again.
void al_display_toggle() {
    if (!screen) return;
    remove_display_switch_callback(on_switch_out);
    remove_display_switch_callback(on_switch_in);
    xv_close();   // the window may be made anew
    const bool to_full = !full_screen;
    if (!to_full) with_search_title([](const char *t) { return al_desk_fullscreen(t, false, 0, 0); });
    bool ok = to_full ? open_full_screen(scrnwidth, scrnheight) : false;
    if (!ok) ok = open_window(scrnwidth, scrnheight, window_factor);
    if (!ok || !after_mode_set()) {
        // Neither could be opened again: leave in order rather than draw nowhere.
        std::fprintf(stderr, "grottan: the window could not be opened again: %s\n", allegro_error);
        if (magnified) destroy_bitmap(magnified);
        magnified = nullptr;
        gr_quit_request = 1;
    }
}

bool al_display_full_screen() { return full_screen; }

// Up while the game is paused, over the frame it stands at.
void gr_gfx_pausesign(int shown) {
    if ((shown != 0) == sign_up) return;
    sign_up = shown != 0;
    present(sign_rows_top(), sign_rows_bottom());
    xv_sync();
}

// Once a sample: show the volumes after a step, take them down 1.5 s after
// the last one and keep them in their file then; a window that was covered
// gets its picture back (a paused game samples keys without retraces).
void al_overlay_update() {
    const u32 gen = vol_generation();
    const long long now = al_now_ns();
    if (gen != overlay_seen) {
        overlay_seen = gen;
        overlay_up = true;
        overlay_until = now + VOL_SHOW_NS;
        volume_unsaved = true;
        al_sound_volume_changed();
        present(0, overlay_rows_bottom());
    } else if (overlay_up && now >= overlay_until) {
        overlay_up = false;
        present(0, overlay_rows_bottom());
        if (volume_unsaved) volume_unsaved = !vol_save(gr_file_path(VOL_FILE));
    }
    xv_sync();
}

void gr_gfx_init() {
    gr_set_offsets();
    if (!al_display_available()) {
        static char why[200];
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name) std::snprintf(why, sizeof why, "DISPLAY is not set");
        else std::snprintf(why, sizeof why, "cannot open display \"%.150s\"", name);
        fail(why);
    }
    // allegro_init puts handlers of its own on SIGINT and SIGTERM, which
    // close the library from inside whatever call it is in (a crash); the
    // signals wait until ours are back, and then ask for the orderly quit.
    gr_sys_hold_signals(true);
    gr_sys_leave_if_signalled();
    // Right after another Allegro program has left the display, the start
    // of the library can fail once; it is given a few tries.
    al_bg_install();
    int tries = 0;
    al_identity_before_init();
    while (allegro_init() != 0 && ++tries < 5) rest_without_allegro(200);
    gr_sys_catch_signals();
    gr_sys_hold_signals(false);
    if (tries == 5) {
        static char why[160];
        std::snprintf(why, sizeof why, "the graphics library would not start: %s", allegro_error);
        fail(why);
    }
    al_identity_after_init();
    // No timer: the game paces itself (retrace.cpp) and reads the keys'
    // state, and Allegro's timer thread wakes 36 times a second even with
    // nothing to time. The editor's typed keys repeat through it, so the
    // editor's mouse set-up installs it (pointer.cpp).
    install_keyboard();
    set_color_depth(8);

    // The flush keeps a copy of the shown frame; both display sizes fit it.
    if (static_cast<size_t>(scrnwidth) * scrnheight > sizeof shown) {
        allegro_exit();
        fail("the display size is larger than the program can show");
    }
    const int k0 = desktop_factor(scrnwidth, scrnheight);
    bool ok = false;
    window_factor = k0;
    if (scrnwidth == 640) ok = open_full_screen(scrnwidth, scrnheight);   // "--fullscreen"
    if (!ok) ok = open_window(scrnwidth, scrnheight, k0);
    if (!ok) {
        static char why[160];
        std::snprintf(why, sizeof why, "no graphics mode could be set: %s", allegro_error);
        allegro_exit();
        fail(why);
    }
    // The flush writes whole magnified rows: a smaller mode than asked for
    // would be written past, so it is refused.
    if (SCREEN_W < scrnwidth * factor + pic_x || SCREEN_H < scrnheight * factor + pic_y) {
        allegro_exit();
        fail("the graphics mode is smaller than asked for");
    }
    LOCK_FUNCTION(on_close_button);
    LOCK_FUNCTION(on_switch_out);
    LOCK_FUNCTION(on_switch_in);

    gr_fb_create(scrnwidth, scrnheight);
    std::memset(shown, 0, static_cast<size_t>(scrnwidth) * scrnheight);   // no more is touched
    shown_valid = false;
    overlay_up = false;
    sign_up = false;
    overlay_seen = vol_generation();
    if (!gr_fb || !after_mode_set()) {
        allegro_exit();
        fail("out of memory for the frame buffer");
    }
    with_search_title([](const char *t) {
        al_identity_icon(t);
        return 0;
    });
    // Keys and volumes the player has set.
    kb_defaults();
    kb_load_file(gr_file_path("grottan-keys.cfg").c_str(), stderr);
    vol_load(gr_file_path(VOL_FILE));
    overlay_seen = vol_generation();
    al_pad_init(gr_file_path("grottan-pads.cfg").c_str());
    al_retrace_start();
    al_sound_init();
    al_keys_sample();
}

void gr_gfx_shutdown() {
    if (volume_unsaved) vol_save(gr_file_path(VOL_FILE));
    volume_unsaved = false;
    overlay_up = false;
    sign_up = false;
    clear_keybuf();
    remove_display_switch_callback(on_switch_out);
    remove_display_switch_callback(on_switch_in);
    xv_close();
    if (magnified) destroy_bitmap(magnified);
    magnified = nullptr;
    gr_fb_destroy();
    al_sound_shutdown();
    al_bg_sound_stop();
    al_pad_shutdown();
    al_retrace_stop();
    set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
    al_desk_close();
    allegro_exit();   // closes the window
    al_ticklog_write();
}

void gr_gfx_waitvr() {
    al_retrace_wait();
    ++gr_retraces;
    al_keys_sample();   // feeds the tune as well
}

void gr_gfx_flush() {
    gr_gfx_waitvr();
    if (!gr_fb || (!magnified && !xv_active())) return;
    const long long started = al_ticklog_on() ? al_now_ns() : 0;
    const int w = scrnwidth, h = scrnheight;
    if (!shown_valid) {
        std::memcpy(shown, gr_fb, static_cast<size_t>(w) * h);
        shown_valid = true;
        present(0, h - 1);
    } else {
        // Only what changed goes to the window: for each band of eight rows
        // the rectangle around its changes. A frame of play moves a few
        // guardians and the miner and ticks the air bar and the score, so it
        // costs a few small copies instead of the whole magnified picture.
        const int BAND = 8;
        for (int y0 = 0; y0 < h; y0 += BAND) {
            const int y1 = y0 + BAND < h ? y0 + BAND : h;
            int top = -1, bottom = -1, left = w, right = 0;
            for (int y = y0; y < y1; ++y) {
                const u8 *now = gr_fb + static_cast<size_t>(y) * w;
                const u8 *was = shown + static_cast<size_t>(y) * w;
                if (!std::memcmp(now, was, w)) continue;
                int lo, hi;
                changed_span(now, was, w, &lo, &hi);
                if (top < 0) top = y;
                bottom = y;
                if (lo < left) left = lo;
                if (hi > right) right = hi;
            }
            if (top < 0) continue;
            for (int y = top; y <= bottom; ++y)
                std::memcpy(shown + static_cast<size_t>(y) * w + left, gr_fb + static_cast<size_t>(y) * w + left,
                            right - left);
            present_rect(left, right, top, bottom);
        }
    }
    xv_sync();
    if (started) al_ticklog_flush(al_now_ns() - started);
}

// Setting a palette waits for the retrace, as it would on real hardware.
void gr_gfx_palset(const u8 *pal) {
    gr_gfx_waitvr();
    std::memcpy(gr_curpal, pal, sizeof gr_curpal);
    // Allegro looks components up in 64-entry tables; a byte above 63 from a
    // bad palette file would read past them, so it is clamped to full.
    auto c = [](u8 v) { return static_cast<unsigned char>(v > 63 ? 63 : v); };
    bool same = true;
    for (int i = 0; i < 256; ++i) {
        const unsigned char r = c(pal[3 * i]), g = c(pal[3 * i + 1]), b = c(pal[3 * i + 2]);
        same = same && allegro_pal[i].r == r && allegro_pal[i].g == g && allegro_pal[i].b == b;
        allegro_pal[i].r = r;
        allegro_pal[i].g = g;
        allegro_pal[i].b = b;
    }
    // The screen always has allegro_pal (every mode set puts it back). On a
    // true-colour desktop a new palette recolours the whole window, so the
    // one already there is not set again.
    if (same) return;
    if (xv_active()) {
        // The server's copy is recoloured at the game's size and magnified again.
        u8 bytes[768];
        palette_bytes(bytes);
        xv_set_palette(bytes);
        present(0, scrnheight - 1);
        xv_sync();
        return;
    }
    set_palette_range(allegro_pal, 0, 255, FALSE);   // the wait is done above
}
