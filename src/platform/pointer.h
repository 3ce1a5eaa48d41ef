// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse and typed keys, for a program that edits rather than plays
// (the cavern editor). The game itself reads only gr_keyb_pressed.
#pragma once

// Starts the mouse once the display is open; false without one.
bool gr_mouse_init();
// Where the mouse is, in display coordinates (the frame buffer's pixels),
// and its buttons: bit 0 left, bit 1 right, bit 2 middle.
void gr_mouse_read(int *x, int *y, int *buttons);

// Typed keys: a character 32..126, or one of these; 0 when none is waiting.
enum GrTyped {
    GRT_NONE = 0, GRT_BACKSPACE = 8, GRT_TAB = 9, GRT_ENTER = 13, GRT_ESC = 27, GRT_DELETE = 127,
    GRT_LEFT = 0x100, GRT_RIGHT, GRT_UP, GRT_DOWN, GRT_PGUP, GRT_PGDN, GRT_HOME, GRT_END,
    GRT_F1 = 0x110,   // F1..F12 follow in order
};
// The next typed key; *ctrl and *shift say whether those were held.
int gr_keyb_typed(int *ctrl, int *shift);
// Forgets keys typed so far (after play, which reads the keys its own way).
void gr_keyb_forget_typed();
