// SPDX-License-Identifier: GPL-3.0-or-later
// Gamepads for tests: SDL's virtual joysticks, plugged into the controller
// layer the game reads its pads through, over the headless back end.
#pragma once
#include <SDL.h>
#include <string>

// Where a pad's parts are on one device.
struct PadLayout {
    const char *name;      // the device's name, as SDL reports it
    Uint16 type;           // SDL_JoystickType
    Uint16 product;        // with the vendor kPadVendor
    int naxes, nbuttons, nhats;
    int leftx, lefty, rightx, righty, ltrigger, rtrigger;   // device axes
    int south, west, north, start, back;                    // device buttons
    int dleft, dright;                                      // device buttons; -1: the hat
};
static const Uint16 kPadVendor = 0x1234;

// A pad SDL knows as a controller by itself: axes and buttons in SDL's order.
extern const PadLayout kSdlPad;
// Axes in the order the kernel gives common Xbox-style pads (the left
// trigger between the two sticks) and the D-pad as a hat. A controller only
// through a mapping: KernelMapping().
extern const PadLayout kKernelPad;

// The GUID SDL gives a layout's device, as text. Starts and ends SDL itself,
// so it is called before the pads are started.
std::string PadGuid(const PadLayout &l);
// A controller mapping for kKernelPad, in SDL's line format; `swapped` gives
// the right stick the walking role instead (a mapping that must lose).
std::string KernelMapping(bool swapped = false);

// One virtual pad, plugged in from construction until Unplug or the end.
class VirtualPad {
  public:
    explicit VirtualPad(const PadLayout &l);
    ~VirtualPad();
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;
    bool plugged() const { return joy_ != nullptr; }
    const PadLayout &layout() const { return l_; }

    // Every button up, the sticks centred, the triggers at rest.
    void Rest();
    void Axis(int axis, int value);
    void Button(int button, bool down);
    void StickX(int value) { Axis(l_.leftx, value); }
    void Dpad(int dir);   // -1 left, 0 neither, +1 right
    void Unplug();

  private:
    const PadLayout &l_;
    SDL_Joystick *joy_ = nullptr;
};

// The controller layer started as the game starts it: SDL_GAMECONTROLLERCONFIG
// holding `env` (empty: unset) and the player's mapping file holding `file`;
// from now on every key sample reads the pads. Call after fx_reset.
class PadLayer {
  public:
    explicit PadLayer(const std::string &env = KernelMapping(), const std::string &file = "");
    ~PadLayer();
    bool started() const { return started_; }
    const std::string &file_path() const { return path_; }
    std::string warnings();   // what the layer wrote so far

  private:
    bool started_ = false;
    std::string path_;
    std::FILE *warn_ = nullptr;
};

// Reads the pads into the headless back end: the sample hook PadLayer sets.
void ReadPads();
