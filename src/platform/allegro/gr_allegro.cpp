// PROVISIONAL minimal Allegro back end; the platform work replaces it.
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/keys.h"

// Runs the display and keyboard over Allegro in 8-bit colour, with the sound calls left as empty
// stubs. Drawing reaches the window from gr_fb through shown_bmp. gr_gfx_flush and gr_gfx_palset
// both go through gr_gfx_waitvr, which paces them, counts a retrace and refreshes gr_keys.
// gr_gfx_init must come first, as it creates both buffers.
static BITMAP *shown_bmp = nullptr;
static PALETTE pal;

void gr_gfx_init() {
    gr_set_offsets();
    allegro_init();
    install_keyboard();
    install_timer();
    // Set before the mode and create_bitmap, which both take this depth; gr_gfx_flush relies on
    // one byte a pixel.
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, scrnwidth, scrnheight, 0, 0) != 0) {
        allegro_exit();
        std::fprintf(stderr, "grottan: cannot open a display\n");
        std::exit(1);
    }
    gr_fb_create(scrnwidth, scrnheight);
    shown_bmp = create_bitmap(scrnwidth, scrnheight);
}

void gr_gfx_shutdown() {
    destroy_bitmap(shown_bmp);
    gr_fb_destroy();
    set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
}

static void sample() {
    gr_keys[GRK_ESC] = key[KEY_ESC];
    static const int digits[10] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
    for (int i = 0; i < 10; ++i) gr_keys[GRK_1 + i] = key[digits[i]];
    gr_keys[GRK_O] = key[KEY_O];
    gr_keys[GRK_P] = key[KEY_P];
    gr_keys[GRK_ENTER] = key[KEY_ENTER];
    gr_keys[GRK_SPACE] = key[KEY_SPACE];
    gr_keys[GRK_A] = key[KEY_A];
    gr_keys[GRK_F1] = key[KEY_F1];
    gr_keys[GRK_F10] = key[KEY_F10];
    gr_keys[GRK_F12] = key[KEY_F12];
    int any = 0;
    // Keys already copied above count too, so Esc alone sets both GRK_ESC and GRK_OTHER.
    for (int k = 1; k < KEY_MAX; ++k) any |= key[k];
    gr_keys[GRK_OTHER] = any ? 1 : 0;
    gr_after_key_sample();
}

void gr_gfx_waitvr() {
    rest(16);
    ++gr_retraces;
    sample();
}

void gr_gfx_flush() {
    gr_gfx_waitvr();
    for (int y = 0; y < scrnheight; ++y) std::memcpy(shown_bmp->line[y], gr_fb + y * scrnwidth, scrnwidth);
    blit(shown_bmp, screen, 0, 0, 0, 0, scrnwidth, scrnheight);
}

void gr_gfx_palset(const u8 *p) {
    gr_gfx_waitvr();
    std::memcpy(gr_curpal, p, 768);
    // Entry 10 comes from p[30] to p[32]. Allegro's components run from 0 to 63 and nothing is
    // scaled here, so p must already use that range.
    for (int i = 0; i < 256; ++i) { pal[i].r = p[3 * i]; pal[i].g = p[3 * i + 1]; pal[i].b = p[3 * i + 2]; }
    set_palette(pal);
}

void gr_keyb_update() { sample(); }
void gr_snd_playmod(int) {}
void gr_snd_stopmod() {}
int gr_snd_getmodpos() { return 0; }
void gr_snd_update() {}
void gr_snd_jump(unsigned) {}
void gr_snd_jump2(unsigned) {}
void gr_snd_pick(int) {}
void gr_snd_die(int) {}
void gr_snd_mute() {}
void gr_snd_unmute() {}
