// SPDX-License-Identifier: GPL-3.0-or-later
// The pads' watch: which input devices look like pads, and SDL loaded only
// once a pad-like device node appears (in a device directory of the test's
// own). This program does not link SDL, as the game does not.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include "platform/sdl/pad_watch.h"
#include "platform/sdl/sdl_lib.h"

namespace {
struct Caps {
    unsigned char ev[EV_MAX / 8 + 1] = {}, key[KEY_MAX / 8 + 1] = {}, abs[ABS_MAX / 8 + 1] = {};
    Caps(std::initializer_list<int> keys, std::initializer_list<int> axes) {
        for (int k : keys) set(key, k), set(ev, EV_KEY);
        for (int a : axes) set(abs, a), set(ev, EV_ABS);
    }
    static void set(unsigned char *bits, int n) { bits[n / 8] |= static_cast<unsigned char>(1 << (n % 8)); }
};

void touch(const std::string &path) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path;
    close(fd);
}

std::string temp_dir() {
    std::string t = "/tmp/grottan-padwatch-XXXXXX";
    return mkdtemp(&t[0]);
}
}  // namespace

TEST(PadWatch, DevicesThatLookLikePads) {
    const struct { const char *what; Caps caps; bool pad; } cases[] = {
        {"gamepad", Caps({BTN_SOUTH, BTN_EAST, BTN_START}, {ABS_X, ABS_Y, ABS_RX, ABS_RY}), true},
        {"joystick", Caps({BTN_TRIGGER, BTN_THUMB}, {ABS_X, ABS_Y}), true},
        {"D-pad buttons only", Caps({BTN_DPAD_LEFT, BTN_DPAD_RIGHT}, {}), true},
        {"arcade stick, many buttons", Caps({BTN_TRIGGER_HAPPY1}, {}), true},
        {"hat alone", Caps({}, {ABS_HAT0X, ABS_HAT0Y}), true},
        {"wheel", Caps({}, {ABS_WHEEL, ABS_GAS}), true},
        {"two axes, no buttons", Caps({}, {ABS_X, ABS_Y}), true},
        {"keyboard", Caps({KEY_A, KEY_SPACE, KEY_ENTER}, {}), false},
        {"mouse", Caps({BTN_LEFT, BTN_RIGHT}, {}), false},
        {"touchpad", Caps({BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER}, {ABS_X, ABS_Y}), false},
        {"tablet", Caps({BTN_TOOL_PEN, BTN_STYLUS}, {ABS_X, ABS_Y}), false},
        {"touch screen", Caps({BTN_TOUCH}, {ABS_X, ABS_Y}), false},
        {"absolute mouse", Caps({BTN_MOUSE}, {ABS_X, ABS_Y}), false},
    };
    for (const auto &c : cases) EXPECT_EQ(padwatch_pad_like(c.caps.ev, c.caps.key, c.caps.abs), c.pad) << c.what;
}

// No pad at the start: nothing of SDL; a pad's node appearing while the
// game runs starts it at the next read. The device directory has no input
// directory at first, as in a container before any device is plugged in.
TEST(PadWatch, SdlIsLoadedOnlyWhenAPadAppears) {
    ASSERT_FALSE(sdl_lib_loaded());
    const std::string dev = temp_dir();
    touch(dev + "/null");
    padwatch_init(nullptr, stderr, dev.c_str());
    EXPECT_FALSE(padwatch_started());
    PadState pads[PAD_MAX];
    EXPECT_EQ(padwatch_read(pads, PAD_MAX), 0);
    ASSERT_EQ(mkdir((dev + "/input").c_str(), 0755), 0);
    touch(dev + "/input/mice");   // not a pad
    EXPECT_EQ(padwatch_read(pads, PAD_MAX), 0);
    EXPECT_FALSE(padwatch_started());
    EXPECT_FALSE(sdl_lib_loaded());
    touch(dev + "/input/js0");   // the classic node of a joystick
    EXPECT_EQ(padwatch_read(pads, PAD_MAX), 0);   // no such pad in SDL's eyes: none read
    EXPECT_TRUE(padwatch_started());
    EXPECT_TRUE(sdl_lib_loaded());
    padwatch_shutdown();
    for (const char *f : {"/input/js0", "/input/mice", "/null"}) unlink((dev + f).c_str());
    rmdir((dev + "/input").c_str());
    rmdir(dev.c_str());
}

// A pad-like node there at the start starts SDL at once.
TEST(PadWatch, APadThereAtTheStartStartsSdlAtOnce) {
    ASSERT_FALSE(sdl_lib_loaded());
    const std::string dev = temp_dir();
    touch(dev + "/hidraw0");
    padwatch_init(nullptr, stderr, dev.c_str());
    EXPECT_TRUE(padwatch_started());
    EXPECT_TRUE(sdl_lib_loaded());
    padwatch_shutdown();
    unlink((dev + "/hidraw0").c_str());
    rmdir(dev.c_str());
}
