// SPDX-License-Identifier: GPL-3.0-or-later
// How large the game's picture is shown.
#include "platform/window_fit.h"

int fit_factor(int w, int h, int area_w, int area_h) {
    // Without this a 0 x 0 picture would pass the test below at every k.
    if (w <= 0 || h <= 0) return 0;
    int k = 0;
    while (static_cast<long>(w) * (k + 1) <= area_w && static_cast<long>(h) * (k + 1) <= area_h) ++k;
    return k;
}

int fit_window_factor(int w, int h, bool have_work_area, int work_w, int work_h, int screen_w, int screen_h) {
    if (!have_work_area) {
        work_w = screen_w;
        work_h = screen_h - FIT_PANEL;
    }
    // A 320 x 200 picture in a 1920 x 1040 work area has 1912 x 992 left, so k is 4, limited by
    // the height.
    const int k = fit_factor(w, h, work_w - FIT_FRAME, work_h - FIT_TITLE_BAR - FIT_FRAME);
    return k < 1 ? 1 : k;
}
