// SPDX-License-Identifier: GPL-3.0-or-later
// libpulse, loaded only when there is a sound server to play on.
#pragma once

// Loads the library the game was built against; false when it cannot be
// loaded or lacks a function the sound output calls.
bool pulse_lib_load();
