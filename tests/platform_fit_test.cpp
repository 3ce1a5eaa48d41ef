// SPDX-License-Identifier: GPL-3.0-or-later
// How large the window and the full screen show the picture: the largest
// whole factor that fits, a title bar and a panel allowed for.
#include <gtest/gtest.h>
#include "platform/window_fit.h"

TEST(WindowFit, TheWindowFitsTheWorkAreaWithATitleBar) {
    struct Case {
        int screen_w, screen_h;
        bool area;
        int area_w, area_h;
        int want;
    };
    const Case cases[] = {
        {1366, 768, false, 0, 0, 2},       // 720 + title bar would not fit under a panel
        {1366, 768, true, 1366, 740, 2},
        {1024, 768, false, 0, 0, 2},
        {1920, 1080, true, 1920, 1053, 4},
        {2560, 1440, true, 2560, 1400, 5},
        {3840, 2160, true, 3840, 2120, 8}, // no cap at 4
        {3840, 2160, false, 0, 0, 8},
        {1200, 1920, true, 1200, 1880, 3}, // a portrait monitor: the width decides
        {640, 480, false, 0, 0, 1},
        {320, 200, false, 0, 0, 1},        // never below 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(fit_window_factor(320, 240, c.area, c.area_w, c.area_h, c.screen_w, c.screen_h), c.want)
            << c.screen_w << "x" << c.screen_h << (c.area ? " with a work area" : "");
}

TEST(WindowFit, FullScreenTakesTheLargestFactorOfTheMonitor) {
    struct Case {
        int w, h, mon_w, mon_h, want;
    };
    const Case cases[] = {
        {320, 240, 1024, 768, 3}, {320, 240, 1920, 1080, 4}, {320, 240, 3840, 2160, 9},
        {640, 480, 1024, 768, 1}, {640, 480, 1920, 1200, 2}, {320, 240, 960, 720, 3},
        {320, 240, 959, 720, 2},  {320, 240, 319, 240, 0},   {640, 480, 640, 479, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fit_factor(c.w, c.h, c.mon_w, c.mon_h), c.want) << c.w << " on " << c.mon_w << "x" << c.mon_h;
}
