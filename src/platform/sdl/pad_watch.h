// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's controller layer started only when there may be a pad to read: at
// once when a device that looks like a pad is there (or SDL is in the
// process already), else at the first key sample after one appears. Until
// then the game holds none of SDL and reads no pads; from then on SDL takes
// up and lets go of pads itself (pad_sdl.h).
#pragma once
#include <cstdio>
#include "platform/keybind.h"

// Starts the watch, or the pads at once; `mapping_file` and `warn` go to
// sdlpad_init when the pads start. `dev` is the device directory, "/dev"
// but for tests.
void padwatch_init(const char *mapping_file, std::FILE *warn, const char *dev = "/dev");
void padwatch_shutdown();
// Starts the pads if a pad-like device has appeared since the last call,
// then reads them as sdlpad_read does; 0 while none has.
int padwatch_read(PadState *out, int max);
// Whether SDL's controller layer has been started.
bool padwatch_started();

// Whether an input device with these capability bits (the kernel's
// EVIOCGBIT bit arrays for the event types, keys and absolute axes) looks
// like a joystick or pad to SDL.
bool padwatch_pad_like(const unsigned char *ev, const unsigned char *key, const unsigned char *abs);
