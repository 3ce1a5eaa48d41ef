// SPDX-License-Identifier: GPL-3.0-or-later
// Pads in play: virtual joysticks through SDL's controller layer, read at
// every key sample as the game reads them, walking the miner of a fixture
// cavern (or not).
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "pad/virtual_pad.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/sdl/pad_sdl.h"
#include "support/fixture.h"

namespace {

void Pass(int n = 1) { fx_pass(n); }

// Joins the names of the held keys with single spaces in rising key number, so one comparison
// checks the whole set: "P SPACE" means those two and no other, "" means none. Key 0 is left out
// of the scan.
std::string HeldKeys() {
    std::string out;
    for (int k = 1; k < GRK_COUNT; ++k)
        if (gr_keys[k]) out += std::string(out.empty() ? "" : " ") + gr_key_name(k);
    return out;
}

// Returns void because gtest's ASSERT macros can only stand in a function that does.
void StartGame() { ASSERT_TRUE(fx_start_game()); }

// Reduces a distance to -1, 0 or +1 for comparison with a case's `dir`. The u16 positions are
// promoted to int before the subtraction, so a walk from 100 to 92 gives -8, hence -1, and does
// not wrap round.
int Sign(int v) { return (v > 0) - (v < 0); }

// The two differ in the order of their axes, and one has the D-pad as buttons, the other as a hat,
// so a case run on both takes either branch of VirtualPad::Dpad.
const PadLayout *const kLayouts[] = {&kSdlPad, &kKernelPad};

}  // namespace

// Each case gets a new game, layer and pad. The pad is declared after the layer so that it is
// destroyed first, before the layer's destructor calls sdlpad_shutdown.
TEST(PadPlay, TheLeftStickAndTheDpadWalkOnEitherLayout) {
    struct Case {
        const char *name;
        std::function<void(VirtualPad &)> push;
        int dir;
    } cases[] = {
        {"stick left, all the way", [](VirtualPad &p) { p.StickX(SDL_JOYSTICK_AXIS_MIN); }, -1},
        {"stick right, two thirds", [](VirtualPad &p) { p.StickX(22000); }, +1},
        {"stick left and a little up", [](VirtualPad &p) { p.StickX(-23000); p.Axis(p.layout().lefty, -9000); }, -1},
        {"stick leaning inside the dead zone", [](VirtualPad &p) { p.StickX(-8000); }, 0},
        {"stick pushed up only", [](VirtualPad &p) { p.Axis(p.layout().lefty, SDL_JOYSTICK_AXIS_MIN); }, 0},
        {"D-pad left", [](VirtualPad &p) { p.Dpad(-1); }, -1},
        {"D-pad right", [](VirtualPad &p) { p.Dpad(+1); }, +1},
    };
    for (const PadLayout *l : kLayouts)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(l->name) + ": " + c.name);
            StartGame();
            PadLayer layer;
            ASSERT_TRUE(layer.started());
            VirtualPad pad(*l);
            ASSERT_TRUE(pad.plugged());
            // The pad is sampled at rest before x0 is taken, so the distance measured comes from
            // the push alone.
            Pass(2);
            EXPECT_EQ(sdlpad_count(), 1);
            const u16 x0 = cPOBBYx;
            c.push(pad);
            Pass(8);
            EXPECT_EQ(Sign(cPOBBYx - x0), c.dir) << "from " << x0 << " to " << cPOBBYx;
            // An exact match: the slanted push must give O and nothing for its upward part.
            EXPECT_EQ(HeldKeys(), c.dir < 0 ? "O" : c.dir > 0 ? "P" : "");
            // Let go, he stops.
            pad.Rest();
            // The release gets two passes to take effect; only the four after x1 must show no
            // movement.
            Pass(2);
            const u16 x1 = cPOBBYx;
            Pass(4);
            EXPECT_EQ(cPOBBYx, x1);
        }
}

// The fault this guards against: a trigger that rests at one end of its axis,
// or the right stick, read as the walking stick.
TEST(PadPlay, TriggersAndTheRightStickNeverWalkNorCountAsAKey) {
    struct Case {
        const char *name;
        // A pointer to member, because the same part is another axis on each layout: `ltrigger` is
        // axis 4 on kSdlPad but 2 on kKernelPad, the number kSdlPad uses for `rightx`.
        int PadLayout::*axis;
        std::vector<int> values;   // one after another, a few frames each
    } cases[] = {
        {"left trigger halfway and let go", &PadLayout::ltrigger, {0, SDL_JOYSTICK_AXIS_MIN}},
        {"left trigger all the way", &PadLayout::ltrigger, {SDL_JOYSTICK_AXIS_MAX, SDL_JOYSTICK_AXIS_MIN}},
        {"right trigger halfway and let go", &PadLayout::rtrigger, {0, SDL_JOYSTICK_AXIS_MIN}},
        {"right stick left and right", &PadLayout::rightx, {SDL_JOYSTICK_AXIS_MIN, SDL_JOYSTICK_AXIS_MAX, 0}},
        {"right stick up and down", &PadLayout::righty, {SDL_JOYSTICK_AXIS_MIN, SDL_JOYSTICK_AXIS_MAX, 0}},
    };
    for (const PadLayout *l : kLayouts)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(l->name) + ": " + c.name);
            StartGame();
            PadLayer layer;
            VirtualPad pad(*l);
            Pass(2);
            ASSERT_EQ(sdlpad_count(), 1);
            const u16 x0 = cPOBBYx, y0 = cPOBBYy;
            for (int v : c.values) {
                pad.Axis(l->*c.axis, v);
                // Checked after every single pass, so that a key held for just one frame is caught
                // too.
                for (int f = 0; f < 6; ++f) {
                    Pass();
                    EXPECT_EQ(HeldKeys(), "") << "value " << v;
                    EXPECT_EQ(gr_keyb_pressed(255), 0);
                }
            }
            // Each list of values ends where its axis rests, the minimum for a trigger and 0 for a
            // stick, so these passes run with the pad let go.
            Pass(10);
            EXPECT_EQ(cPOBBYx, x0);
            EXPECT_EQ(cPOBBYy, y0);
        }
}

TEST(PadHotPlug, APadPluggedInDuringAGamePlaysAndPulledOutMidJumpLetsGoOfAll) {
    StartGame();
    PadLayer layer;
    VirtualPad first(kKernelPad);   // there from the start, left alone
    Pass(20);
    EXPECT_EQ(sdlpad_count(), 1);
    const u16 x0 = cPOBBYx;

    VirtualPad second(kSdlPad);
    Pass();
    EXPECT_EQ(sdlpad_count(), 2) << "taken up at the next sample";
    second.StickX(SDL_JOYSTICK_AXIS_MAX);
    second.Button(kSdlPad.south, true);
    Pass();
    EXPECT_EQ(HeldKeys(), "P SPACE");
    // Runs on until he is well into a jump to the right. The limit of 40 passes makes a jump that
    // never comes fail at the assertion below instead of hanging the test.
    int passes = 0;
    while (!(cPOBBYm == 3 && cPOBBYj >= 6) && passes++ < 40) Pass();
    ASSERT_EQ(cPOBBYm, 3) << "jumping to the right";
    EXPECT_GT(cPOBBYx, x0);

    // Pulled out with the stick over and the button down: Unplug does not call Rest, so no release
    // is ever sent and the layer has to drop the held keys itself.
    second.Unplug();
    Pass();
    EXPECT_EQ(sdlpad_count(), 1);
    EXPECT_EQ(HeldKeys(), "") << "the pad's stick and button are let go";
    passes = 0;
    while (cPOBBYm != 0 && passes++ < 40) Pass();
    ASSERT_EQ(cPOBBYm, 0) << "the jump ends as any jump does";
    const u16 x1 = cPOBBYx, y1 = cPOBBYy;
    // Long enough for a key still held to show, as a change of place or a new jump.
    Pass(20);
    EXPECT_EQ(cPOBBYx, x1) << "no walking on";
    EXPECT_EQ(cPOBBYy, y1) << "no jumping again";
    EXPECT_EQ(cPOBBYm, 0);

    // The pad that stayed still plays.
    first.Dpad(-1);
    // On this layout the D-pad is the hat, so this also shows the hat working after another pad
    // has gone.
    Pass(8);
    EXPECT_EQ(HeldKeys(), "O");
    EXPECT_LT(cPOBBYx, x1);

    // And one plugged in again is taken up again.
    first.Unplug();
    Pass();
    EXPECT_EQ(sdlpad_count(), 0);
    EXPECT_EQ(HeldKeys(), "");
    VirtualPad again(kSdlPad);
    again.Dpad(+1);
    Pass(2);
    EXPECT_EQ(sdlpad_count(), 1);
    EXPECT_EQ(HeldKeys(), "P");
}

// The environment is left empty, so only the file can make this pad a controller. Its bad line is
// the third, after a comment and a blank; the fourth is a swapped mapping for another platform,
// the fifth the one to be used.
TEST(PadMappings, ThePlayersFileAddsPadsAndTellsOfLinesItCannotUse) {
    fx_reset();
    const std::string file = "# my pads\n\nnot a mapping at all\n" + KernelMapping(true) + "platform:Windows,\n" +
                             KernelMapping() + "\n";
    PadLayer layer("", file);
    VirtualPad pad(kKernelPad);
    // No game runs here; each gr_keyb_update is one key sample, and the layer's hook reads the pad
    // in it.
    gr_keyb_update();
    ASSERT_EQ(sdlpad_count(), 1) << "the file's mapping makes the kernel-order pad a controller";
    pad.StickX(SDL_JOYSTICK_AXIS_MIN);
    gr_keyb_update();
    EXPECT_EQ(HeldKeys(), "O");
    pad.Rest();
    pad.Axis(kKernelPad.rightx, SDL_JOYSTICK_AXIS_MIN);   // the other system's line would walk on this
    gr_keyb_update();
    EXPECT_EQ(HeldKeys(), "");
    const std::string w = layer.warnings();
    // rfind with position 0 matches only at the start, so the warning must open with the file's
    // path and line number 3.
    EXPECT_EQ(w.rfind(layer.file_path() + ":3: ", 0), 0u) << w;
    EXPECT_NE(w.find("(line ignored)\n"), std::string::npos) << w;
    // The first newline is also the last character, so the comment, the blank line and the other
    // platform's mapping drew no warning.
    EXPECT_EQ(w.find('\n'), w.size() - 1) << "one line only:\n" << w;
}

// Both mappings carry the same GUID but give the walking role to different sticks. A silent right
// stick and a P from the left one show that the environment's mapping is in force.
TEST(PadMappings, TheEnvironmentsMappingComesBeforeTheFiles) {
    fx_reset();
    PadLayer layer(KernelMapping(), KernelMapping(true) + "\n");
    VirtualPad pad(kKernelPad);
    gr_keyb_update();
    ASSERT_EQ(sdlpad_count(), 1);
    pad.Axis(kKernelPad.rightx, SDL_JOYSTICK_AXIS_MAX);
    gr_keyb_update();
    EXPECT_EQ(HeldKeys(), "");
    pad.Rest();
    pad.StickX(SDL_JOYSTICK_AXIS_MAX);
    gr_keyb_update();
    EXPECT_EQ(HeldKeys(), "P");
    // The file's mapping that lost is not reported as an unusable line.
    EXPECT_EQ(layer.warnings(), "");
}

// With neither an environment mapping nor one in the file, nothing tells SDL what this pad's axes
// and buttons mean.
TEST(PadMappings, AJoystickWithoutAMappingIsNotUsedAndSaysSoOnce) {
    fx_reset();
    PadLayer layer("", "");
    // The pad lives inside the loop body, so it is unplugged at the end of each round and the
    // second round plugs in the same model anew.
    for (int plugged = 0; plugged < 2; ++plugged) {
        VirtualPad pad(kKernelPad);
        gr_keyb_update();
        pad.StickX(SDL_JOYSTICK_AXIS_MIN);
        pad.Button(kKernelPad.south, true);
        pad.Button(kKernelPad.start, true);
        gr_keyb_update();
        EXPECT_EQ(sdlpad_count(), 0);
        EXPECT_EQ(HeldKeys(), "");
    }
    gr_keyb_update();
    const std::string w = layer.warnings();
    EXPECT_NE(w.find(std::string("\"") + kKernelPad.name + "\""), std::string::npos) << w;
    EXPECT_NE(w.find(layer.file_path()), std::string::npos) << "where a mapping would go:\n" << w;
    // Two pluggings, yet a single line of warning.
    EXPECT_EQ(w.find('\n'), w.size() - 1) << "said once:\n" << w;
}
