/* SPDX-License-Identifier: GPL-3.0-or-later */
/* grottan-plain: a plain Allegro program of the kind the game is, written
 * the way the library's own examples go and not built from the game's back
 * end: an 8-bit window at the game's size, a 320 x 240 memory bitmap drawn
 * once and stretch-blitted to the screen at 60 Hz from Allegro's timer, and
 * nothing else. Its peak memory is what Allegro and X cost any such program.
 *   grottan-plain [--retraces N] [--scale N] */
#include <allegro.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static volatile int ticks = 0;
static void tick(void) { ++ticks; }
END_OF_STATIC_FUNCTION(tick)

int main(int argc, char **argv) {
    long retraces = 600;
    int k = 4;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--retraces") && i + 1 < argc) retraces = atol(argv[++i]);
        else if (!strcmp(argv[i], "--scale") && i + 1 < argc) k = atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: grottan-plain [--retraces N] [--scale N]\n");
            return 2;
        }
    }
    if (k < 1) k = 1;
    if (allegro_init() != 0) return 1;
    install_keyboard();
    install_timer();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 320 * k, 240 * k, 0, 0) != 0) {
        fprintf(stderr, "grottan-plain: %s\n", allegro_error);
        return 1;
    }
    PALETTE pal;
    for (int i = 0; i < 256; ++i) {
        pal[i].r = (unsigned char)(i * 3 & 63);
        pal[i].g = (unsigned char)(i * 5 & 63);
        pal[i].b = (unsigned char)(i * 7 & 63);
    }
    set_palette(pal);
    BITMAP *bmp = create_bitmap(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) putpixel(bmp, x, y, (x / 8 + y / 8 * 3) & 0xFF);
    LOCK_VARIABLE(ticks);
    LOCK_FUNCTION(tick);
    install_int_ex(tick, BPS_TO_TIMER(60));
    for (long r = 0; r < retraces && !key[KEY_F10]; ++r) {
        const int seen = ticks;
        while (ticks == seen) rest(1);
        if (k == 1) blit(bmp, screen, 0, 0, 0, 0, 320, 240);
        else stretch_blit(bmp, screen, 0, 0, 320, 240, 0, 0, 320 * k, 240 * k);
    }
    destroy_bitmap(bmp);
    return 0;
}
END_OF_MAIN()
