// SPDX-License-Identifier: GPL-3.0-or-later
// Small standard MIDI files for tests of the music clock's users.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "data/types.h"

// A one-track tune at 120 beats a minute (a beat is 30 retraces) from
// (tick, event bytes) pairs in order; 96 ticks a beat.
std::vector<u8> fx_midi(const std::vector<std::pair<u32, std::vector<u8>>> &events);
// The marker meta event that starts section n.
std::vector<u8> fx_marker(int section);
