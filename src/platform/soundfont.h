// SPDX-License-Identifier: GPL-3.0-or-later
// A General MIDI SoundFont cut down to what the tune plays. A full set holds
// far more than one tune needs (FluidR3_GM: 189 presets, 141 MB of samples,
// and about 12 MB of zone tables once a synthesiser has read it), so the
// synthesiser is given a SoundFont of the same layout that keeps only the
// presets the tune uses, and in them only the zones its notes reach. The
// sample data stays in the original file: the cut-down file's sample chunk
// is a window onto it, read only where a kept zone points.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "data/types.h"

// One note the tune plays: the preset (bank 128 for the drums) and the key
// and velocity that choose its zones.
struct SfNote {
    u16 bank;
    u8 program, key, velocity;
};

// Builds the cut-down SoundFont of the file at `path` for `notes`. False,
// with the reason in `why`, when the file cannot be read as a SoundFont.
bool sf_cut(const char *path, const std::vector<SfNote> &notes, std::string *why);
void sf_cut_clear();
// The presets of `notes` the file does not have, as bank * 128 + program.
const std::vector<int> &sf_cut_missing();
// Size of the cut-down file and of the sample data its zones point at.
size_t sf_cut_size();
size_t sf_cut_sample_bytes();

// The cut-down file read like a file: open gives a handle (nullptr when
// nothing was cut or the original cannot be opened), reads and seeks on it
// return false past the end.
void *sf_cut_open();
bool sf_cut_read(void *handle, void *buf, size_t n);
bool sf_cut_seek(void *handle, long long offset, int origin);
long long sf_cut_tell(void *handle);
void sf_cut_close(void *handle);
