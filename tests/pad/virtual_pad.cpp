// SPDX-License-Identifier: GPL-3.0-or-later
#include "pad/virtual_pad.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "platform/headless.h"
#include "platform/keybind.h"
#include "platform/sdl/pad_sdl.h"

// Fifteen buttons reach just as far as SDL_CONTROLLER_BUTTON_DPAD_RIGHT, number 14. There is no
// hat, so Dpad presses buttons.
const PadLayout kSdlPad = {"Grottan test pad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x0001, 6, 15, 0,
                           0, 1, 2, 3, 4, 5,
                           SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                           SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                           SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// These numbers must agree with the text in KernelMapping: south 0 is a:b0, start 7 is b7, the
// left trigger 2 is a2. The two -1 entries send Dpad to the hat.
const PadLayout kKernelPad = {"Grottan kernel-order pad", SDL_JOYSTICK_TYPE_UNKNOWN, 0x0002, 6, 11, 1,
                              0, 1, 3, 4, 2, 5,
                              0, 2, 3, 7, 6,
                              -1, -1};

namespace {
SDL_VirtualJoystickDesc Desc(const PadLayout &l) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    // SDL refuses a description whose version is not set; the fields not filled in here stay zero.
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = l.type;
    d.naxes = static_cast<Uint16>(l.naxes);
    d.nbuttons = static_cast<Uint16>(l.nbuttons);
    d.nhats = static_cast<Uint16>(l.nhats);
    d.vendor_id = kPadVendor;
    d.product_id = l.product;
    d.name = l.name;
    return d;
}
}  // namespace

// Plugs in a device just long enough to ask for its GUID. The result is empty if SDL does not
// start or the device cannot be attached.
std::string PadGuid(const PadLayout &l) {
    // Set before SDL starts, or SDL would already have put in its own signal handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return "";
    const SDL_VirtualJoystickDesc d = Desc(l);
    const int device = SDL_JoystickAttachVirtualEx(&d);
    // 32 hex digits and the closing zero.
    char text[33] = "";
    if (device >= 0) {
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), text, sizeof text);
        SDL_JoystickDetachVirtual(device);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_Quit();
    return text;
}

std::string KernelMapping(bool swapped) {
    // Worked out once and kept, because PadGuid ends SDL: a later call made while a PadLayer is
    // running must not do that.
    static const std::string guid = PadGuid(kKernelPad);
    const char *sticks = swapped ? "leftx:a3,lefty:a4,rightx:a0,righty:a1" : "leftx:a0,lefty:a1,rightx:a3,righty:a4";
    // The text ends in a comma so that a caller can append a further field, such as a platform.
    // The hat values are SDL's own: Dpad(-1) sets SDL_HAT_LEFT, which is 8, and dpleft:h0.8 picks
    // it up.
    return guid + "," + kKernelPad.name +
           ",a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,guide:b8,"
           "leftstick:b9,rightstick:b10," + sticks + ",lefttrigger:a2,righttrigger:a5,"
           "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,";
}

// Keeps a reference to the layout, which must outlive the pad. If attaching or opening fails, joy_
// stays null, plugged() is false and the other calls do nothing.
VirtualPad::VirtualPad(const PadLayout &l) : l_(l) {
    const SDL_VirtualJoystickDesc d = Desc(l);
    const int device = SDL_JoystickAttachVirtualEx(&d);
    if (device >= 0) joy_ = SDL_JoystickOpen(device);
    Rest();
}

VirtualPad::~VirtualPad() { Unplug(); }

void VirtualPad::Rest() {
    if (!joy_) return;
    for (int a = 0; a < l_.naxes; ++a) Axis(a, 0);
    // A trigger at rest is at one end of its axis.
    Axis(l_.ltrigger, SDL_JOYSTICK_AXIS_MIN);
    // Both triggers are set after the loop above, which has left them at 0, halfway along their
    // axes.
    Axis(l_.rtrigger, SDL_JOYSTICK_AXIS_MIN);
    for (int b = 0; b < l_.nbuttons; ++b) Button(b, false);
    for (int h = 0; h < l_.nhats; ++h) SDL_JoystickSetVirtualHat(joy_, h, SDL_HAT_CENTERED);
}

// The value must lie within SDL's axis range, as the cast to 16 bits would change anything beyond
// it.
void VirtualPad::Axis(int axis, int value) {
    if (joy_) SDL_JoystickSetVirtualAxis(joy_, axis, static_cast<Sint16>(value));
}

void VirtualPad::Button(int button, bool down) {
    if (joy_) SDL_JoystickSetVirtualButton(joy_, button, down ? 1 : 0);
}

// Sets both directions at every call, so turning from left to right never leaves left held.
void VirtualPad::Dpad(int dir) {
    if (l_.dleft >= 0) {
        Button(l_.dleft, dir < 0);
        Button(l_.dright, dir > 0);
    } else if (joy_) {
        SDL_JoystickSetVirtualHat(joy_, 0, dir < 0 ? SDL_HAT_LEFT : dir > 0 ? SDL_HAT_RIGHT : SDL_HAT_CENTERED);
    }
}

void VirtualPad::Unplug() {
    if (!joy_) return;
    // The instance ID is taken while the joystick is still open. Detaching needs a device index,
    // and indices shift as other pads come and go, so the device is found again by its ID.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joy_);
    SDL_JoystickClose(joy_);
    joy_ = nullptr;
    for (int d = 0; d < SDL_NumJoysticks(); ++d)
        if (SDL_JoystickGetDeviceInstanceID(d) == id) {
            SDL_JoystickDetachVirtual(d);
            return;
        }
}

// A test that puts its own sample hook in place of this one must call it from there, or the pads
// are no longer read.
void ReadPads() {
    PadState pads[PAD_MAX];
    const int n = sdlpad_read(pads, PAD_MAX);
    hl_set_pads(pads, n);
}

PadLayer::PadLayer(const std::string &env, const std::string &file) {
    // Only the test pads: a pad on the machine running the tests is not heard.
    char only[64];
    std::snprintf(only, sizeof only, "0x%04x/0x%04x,0x%04x/0x%04x", kPadVendor, kSdlPad.product, kPadVendor,
                  kKernelPad.product);
    // The environment and the mapping file must be ready before sdlpad_init below. The filter
    // reads "0x1234/0x0001,0x1234/0x0002".
    setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", only, 1);
    if (env.empty()) unsetenv("SDL_GAMECONTROLLERCONFIG");
    else setenv("SDL_GAMECONTROLLERCONFIG", env.c_str(), 1);
    char tmpl[] = "/tmp/grottan-pads-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd >= 0) {
        path_ = tmpl;
        // A file written only in part is not used: the path is cleared.
        if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) path_.clear();
        close(fd);
    }
    warn_ = std::tmpfile();
    started_ = sdlpad_init(path_.c_str(), warn_);
    hl_set_sample_hook(ReadPads);
}

// The hook goes first, so that no sample reads pads after the shutdown, and the last pad state is
// cleared so that no key stays held into the next test. The warning stream is closed only after
// the layer that writes to it has shut down.
PadLayer::~PadLayer() {
    hl_set_sample_hook(nullptr);
    hl_set_pads(nullptr, 0);
    sdlpad_shutdown();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    if (!path_.empty()) std::remove(path_.c_str());
    if (warn_) std::fclose(warn_);
}

// Gives everything written since the layer started, not just what is new since the last call.
std::string PadLayer::warnings() {
    std::string out;
    if (!warn_) return out;
    std::fflush(warn_);
    std::rewind(warn_);
    char buf[512];
    while (std::fgets(buf, sizeof buf, warn_)) out += buf;
    std::fseek(warn_, 0, SEEK_END);   // the layer writes on after it
    return out;
}
