// SPDX-License-Identifier: GPL-3.0-or-later
// SDL, loaded only when its controller layer is started: with the chain it
// is linked against (Wayland, PulseAudio, D-Bus, DRM, ...) it is some 3 MB
// of a game that only ever asks it for pads.
#pragma once
#include <string>

// Loads the library the game was built against. False, with the reason,
// when it cannot be loaded or lacks a function the pads need.
bool sdl_lib_load(std::string *why);
// Whether SDL is in the process already (brought by another library).
bool sdl_lib_loaded();
