// SPDX-License-Identifier: GPL-3.0-or-later
// FluidSynth, loaded only when the tune is to be synthesised: with its
// chain (GLib, libsndfile and its codecs, the sound servers' clients) it is
// some 6 MB of a program that has no sound device or no SoundFont to use.
#pragma once
#include <string>

// Loads the library the game was built against. False, with the reason,
// when it cannot be loaded or lacks a function the game calls.
bool fluid_lib_load(std::string *why);
