// SPDX-License-Identifier: GPL-3.0-or-later
// How large the game's picture is shown: whole factors only, so every game
// pixel is a square of k x k.
#pragma once

// Room a window manager's title bar and frame take around a window.
static const int FIT_TITLE_BAR = 40, FIT_FRAME = 8;
// Room kept for a panel when the desktop names no work area.
static const int FIT_PANEL = 48;

// The largest k >= 1 for which a w x h picture k times magnified fits in
// area_w x area_h; 0 when not even k = 1 does.
int fit_factor(int w, int h, int area_w, int area_h);

// The window's factor: the largest whose window, with a title bar and a
// frame, fits the work area (work_w x work_h) when the desktop names one,
// else the screen less a panel; at least 1.
int fit_window_factor(int w, int h, bool have_work_area, int work_w, int work_h, int screen_w, int screen_h);
