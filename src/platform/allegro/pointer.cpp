// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse and typed keys over Allegro, for the cavern editor.
#include <allegro.h>
#include "platform/gr.h"
#include "platform/pointer.h"

namespace {
// A click can come and go between two reads: the press is kept, with where
// it happened, until the next read reports it.
volatile int pressed = 0, press_x = 0, press_y = 0;

void on_mouse(int flags) {
    int b = 0;
    if (flags & MOUSE_FLAG_LEFT_DOWN) b |= 1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) b |= 2;
    if (flags & MOUSE_FLAG_MIDDLE_DOWN) b |= 4;
    if (b && !pressed) {
        press_x = mouse_x;
        press_y = mouse_y;
    }
    pressed |= b;
}
END_OF_FUNCTION(on_mouse)

// Window pixels to the frame buffer's: the window shows it magnified by a
// whole factor, centred on a full screen.
void to_display(int wx, int wy, int *x, int *y) {
    const int kx = scrnwidth > 0 && SCREEN_W >= scrnwidth ? SCREEN_W / scrnwidth : 1;
    const int ky = scrnheight > 0 && SCREEN_H >= scrnheight ? SCREEN_H / scrnheight : 1;
    const int k = kx < ky ? kx : ky;
    const int ox = (SCREEN_W - scrnwidth * k) / 2, oy = (SCREEN_H - scrnheight * k) / 2;
    *x = (wx - ox) / k;
    *y = (wy - oy) / k;
}
}  // namespace

bool gr_mouse_init() {
    // Typed keys repeat, and the mouse is followed, through Allegro's timer.
    install_timer();
    if (install_mouse() < 0) return false;
    LOCK_VARIABLE(pressed);
    LOCK_FUNCTION(on_mouse);
    mouse_callback = on_mouse;
    // The system's own arrow over the window, where the server can show it.
    enable_hardware_cursor();
    select_mouse_cursor(MOUSE_CURSOR_ARROW);
    if (gfx_capabilities & GFX_HW_CURSOR) show_mouse(screen);
    return true;
}

void gr_mouse_read(int *x, int *y, int *buttons) {
    if (mouse_needs_poll()) poll_mouse();
    const int got = pressed;
    pressed = 0;
    if (got) to_display(press_x, press_y, x, y);
    else to_display(mouse_x, mouse_y, x, y);
    *buttons = (mouse_b & 7) | got;
}

int gr_keyb_typed(int *ctrl, int *shift) {
    // The modifier flags, or the keys themselves where a server sends key
    // events without the modifier state.
    *ctrl = (key_shifts & KB_CTRL_FLAG) || key[KEY_LCONTROL] || key[KEY_RCONTROL];
    *shift = (key_shifts & KB_SHIFT_FLAG) || key[KEY_LSHIFT] || key[KEY_RSHIFT];
    if (!keypressed()) return GRT_NONE;
    const int k = readkey();
    const int scan = k >> 8, ascii = k & 0xFF;
    // A letter typed with Ctrl comes as its control code, whether or not Ctrl
    // is still held when the key is read.
    if (scan >= KEY_A && scan <= KEY_Z && ascii == scan - KEY_A + 1) *ctrl = 1;
    switch (scan) {
    case KEY_LEFT: return GRT_LEFT;
    case KEY_RIGHT: return GRT_RIGHT;
    case KEY_UP: return GRT_UP;
    case KEY_DOWN: return GRT_DOWN;
    case KEY_PGUP: return GRT_PGUP;
    case KEY_PGDN: return GRT_PGDN;
    case KEY_HOME: return GRT_HOME;
    case KEY_END: return GRT_END;
    case KEY_DEL: return GRT_DELETE;
    case KEY_ESC: return GRT_ESC;
    case KEY_ENTER: case KEY_ENTER_PAD: return GRT_ENTER;
    case KEY_BACKSPACE: return GRT_BACKSPACE;
    case KEY_TAB: return GRT_TAB;
    default: break;
    }
    if (scan >= KEY_F1 && scan <= KEY_F12) return GRT_F1 + (scan - KEY_F1);
    // With Ctrl held Allegro gives control codes 1..26 for the letters.
    if (*ctrl && scan >= KEY_A && scan <= KEY_Z) return 'a' + (scan - KEY_A);
    return ascii >= 32 && ascii <= 126 ? ascii : GRT_NONE;
}

void gr_keyb_forget_typed() { clear_keybuf(); }
