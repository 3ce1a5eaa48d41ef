// SPDX-License-Identifier: GPL-3.0-or-later
// The shared platform code: pixels and offsets, palettes, the key table.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/fixture.h"

// Each case drives the platform code through its headless back end, then checks what it left
// behind: pixels in hl_framebuffer(), bytes in a palette, or the answers of gr_keyb_pressed(). The
// screen and key state is shared between cases, so those that use it begin with fx_reset(). A key
// set by hand is seen only after gr_keyb_update(), while a scheduled one arrives with
// gr_gfx_waitvr().
TEST(Display, OffsetsCentreThePlayScreen) {
    fx_reset();
    EXPECT_EQ(xoffset, 32);
    EXPECT_EQ(yoffset, 24);
    gr_gfx_putpixel(0, 0, 5);
    gr_gfx_putpixel(255, 191, 6);
    EXPECT_EQ(hl_framebuffer()[24 * 320 + 32], 5);
    EXPECT_EQ(hl_framebuffer()[215 * 320 + 287], 6);
    // The new size takes effect through gr_gfx_init(), which halves what the 256 by 192 play
    // screen leaves over: (640 - 256) / 2 = 192 and (480 - 192) / 2 = 144.
    cl_width = 640; cl_height = 480;
    gr_gfx_init();
    EXPECT_EQ(xoffset, 192);
    EXPECT_EQ(yoffset, 144);
    fx_reset();
}

TEST(Display, ColoursUseTheLowEightBitsAndReadsOutsideGive255) {
    fx_reset();
    gr_gfx_putpixel(10, 10, 256 + 9);
    EXPECT_EQ(gr_gfx_getpixel(10, 10), 9);
    EXPECT_EQ(gr_gfx_getpixel2(-1, 0), 255);
    EXPECT_EQ(gr_gfx_getpixel2(320, 0), 255);
    gr_gfx_putpixel2(-1, -1, 3);   // clipped, no write anywhere
    // Play-screen coordinates: the box starts at bitmap (282, 209) and would run to (381, 308), so
    // it is cut at the last pixel, (319, 239).
    gr_gfx_fillbox(250, 185, 100, 100, 4);
    EXPECT_EQ(gr_gfx_getpixel2(319, 239), 4);
    EXPECT_EQ(gr_gfx_getpixel(249, 185), 0);
}

// A row copied at once lands exactly where its pixels one by one would,
// cut at every edge of the bitmap.
TEST(Display, RowCopiesAreCutAsTheirPixelsWouldBe) {
    // A row cut on the left must skip source bytes too: at x = -6 the first visible pixel is
    // src[6], and at x = -20 the row shows src[20] to src[339].
    struct Case {
        int x, y, n;
    } cases[] = {{5, 7, 16}, {-6, 0, 16}, {310, 239, 16}, {-20, 3, 400}, {0, -1, 8}, {0, 240, 8}, {-16, 5, 16},
                 {320, 5, 4}, {100, 100, 0}};
    u8 src[400];
    for (int i = 0; i < 400; ++i) src[i] = static_cast<u8>(i + 1);
    for (const Case &c : cases) {
        fx_reset();
        for (int k = 0; k < c.n; ++k) gr_gfx_putpixel2(c.x + k, c.y, src[k]);
        const std::vector<u8> by_pixel(hl_framebuffer(), hl_framebuffer() + 320 * 240);
        fx_reset();
        gr_gfx_putrow2(c.x, c.y, src, c.n);
        // Comparing the whole bitmap also catches a write that spills into a neighbouring row.
        EXPECT_TRUE(std::equal(by_pixel.begin(), by_pixel.end(), hl_framebuffer()))
            << "row at " << c.x << "," << c.y << " of " << c.n;
    }
}

TEST(Palette, FadeMovesOneStepAndReportsMovement) {
    u8 a[768], b[768];
    std::memset(a, 20, 768);
    std::memcpy(b, a, 768);
    EXPECT_EQ(PaletteFade(a, b), 0);
    for (int i = 0; i < 768; ++i) a[i] = static_cast<u8>(i % 64);
    u8 black[768] = {0};
    int calls = 0;
    while (PaletteFade(black, a)) ++calls;
    // The brightest entries start at 63 and drop by one a call; the 64th call finds nothing to
    // move and returns 0.
    EXPECT_EQ(calls, 63);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(a[i], 0);
}

TEST(Palette, RotPalCyclesEntries240To254In15Calls) {
    for (int i = 0; i < 768; ++i) PALover[i] = static_cast<u8>(i & 63);
    u8 start[768];
    std::memcpy(start, PALover, 768);
    RotPal();
    // Three bytes an entry: 241 to 254 each move down one place, and the old 240 wraps round to
    // 254, at byte 762.
    EXPECT_EQ(0, std::memcmp(PALover + 720, start + 723, 42));
    EXPECT_EQ(0, std::memcmp(PALover + 762, start + 720, 3));
    EXPECT_EQ(0, std::memcmp(PALover + 765, start + 765, 3));   // 255 untouched
    EXPECT_EQ(0, std::memcmp(PALover, start, 720));
    for (int i = 1; i < 15; ++i) RotPal();
    EXPECT_EQ(0, std::memcmp(PALover, start, 768));
}

TEST(Keyboard, LogicalCodesMapToTheirKeys) {
    // `on` lists every code the key must set; 255 stands for any key at all.
    struct Case { int key; std::vector<int> on; };
    const Case cases[] = {
        {GRK_O, {16, 18, 20, 22, 24, 255}},
        {GRK_P, {17, 19, 21, 23, 25, 255}},
        {GRK_Q, {255}}, {GRK_W, {255}}, {GRK_I, {255}}, {GRK_LSHIFT, {255}},
        {GRK_ESC, {1, 255}}, {GRK_1, {2, 255}}, {GRK_9, {10, 255}}, {GRK_0, {11, 255}},
        {GRK_ENTER, {28, 255}}, {GRK_A, {30, 255}}, {GRK_L, {38, 255}},
        {GRK_SPACE, {57, 255}}, {GRK_F1, {59, 255}}, {GRK_F4, {62, 255}},
        {GRK_F10, {68, 255}}, {GRK_F12, {88, 255}},
    };
    for (const Case &c : cases) {
        fx_reset();
        hl_set_key(c.key, true);
        gr_keyb_update();
        // The range runs past both ends of the codes, which must read as not pressed.
        for (int code = -5; code < 300; ++code) {
            bool want = false;
            for (int on : c.on) want = want || on == code;
            EXPECT_EQ(gr_keyb_pressed(code) != 0, want) << gr_key_name(c.key) << " code " << code;
        }
        hl_set_key(c.key, false);
        gr_keyb_update();
        EXPECT_FALSE(gr_keyb_pressed(255));
    }
}

TEST(Keyboard, KeysAreSampledOncePerRetrace) {
    fx_reset();
    // The hold covers retraces 3 and 4; at 5 the key is already up.
    hl_key_hold(3, 5, GRK_SPACE);
    bool seen[7];
    for (int r = 1; r <= 6; ++r) {
        gr_gfx_waitvr();
        seen[r] = gr_keyb_pressed(57);
    }
    EXPECT_FALSE(seen[2]);
    EXPECT_TRUE(seen[3]);
    EXPECT_TRUE(seen[4]);
    EXPECT_FALSE(seen[5]);
}
