// SPDX-License-Identifier: GPL-3.0-or-later
// The tune's synthesiser: FluidSynth plays the tune the music clock has
// loaded, from a General MIDI SoundFont, into 16-bit stereo frames that the
// back end sends out with the effects. It keeps its own time in frames from
// each start of the clock and follows the clock's parts (a section looping,
// the ending running on into its closing section), so it plays what the
// clock reports. Only the presets and zones the tune reaches are read from
// the SoundFont, and a start loads the samples of its own instruments only.
//
// Nothing here locks: every call comes from the one thread of the mode loop.
#pragma once
#include <cstddef>
#include <string>
#include "data/types.h"

// The variable that names a SoundFont instead of the standard places.
static const char SYN_SOUNDFONT_ENV[] = "GROTTAN_SOUNDFONT";
// The rate the game synthesises the tune at: half the cost of 44,100 Hz,
// and the effects are at this rate too.
static const int SYN_GAME_RATE = 22050;
// The packages that bring a General MIDI SoundFont to Debian.
static const char SYN_PACKAGE[] = "fluid-soundfont-gm";
static const char SYN_SMALL_PACKAGE[] = "timgm6mb-soundfont";

// The SoundFont to use: the file GROTTAN_SOUNDFONT names when it is set and
// not empty; else the first that exists of FluidR3_GM, TimGM6mb and the
// system's default General MIDI set in /usr/share/sounds/sf2 and
// /usr/share/soundfonts. Empty when there is none.
std::string syn_find_soundfont();

// Opens the synthesiser at `rate` frames a second on the SoundFont at `path`
// for the tune the clock has loaded. False, with the reason, when the file
// cannot be used; the tune is then silent.
bool syn_open(const char *path, int rate, std::string *why);
void syn_close();
bool syn_ready();
int syn_rate();

// Takes up a start or stop of the clock. A start cuts every voice and
// empties the reverb, so it sounds the same whatever played before; it
// chooses the start's instruments (loading their samples) and plays from its
// beginning. A stop lets the notes ring out. True when the clock was started
// or stopped since the last call, so the output can drop what it had queued
// of the old tune.
bool syn_follow();
// The next `frames` stereo frames, left and right interleaved.
void syn_render(s16 *out, int frames);

// Held, the synthesiser keeps its place in the tune and its time but
// synthesises nothing (silence), for a tune nobody can hear: muted, or its
// volume at 0. Let go, it goes on from there, the notes held at that point
// struck again.
void syn_hold(bool on);

// Only channel `channel` (0..15) sounds from now on; -1 every channel. For
// listening to one part and for tests.
void syn_solo(int channel);
int syn_soloed();

// Takes up the clock's latest start without playing it, its sound coming
// from elsewhere (a recording of it): every voice is cut, every instrument
// let go (its samples freed) and nothing sounds until the next start.
void syn_skip();
// Everything besides the tune that decides what the synthesiser renders:
// its settings, its rate and the SoundFont's file (path, size, time of its
// last change). Empty while it is closed.
std::string syn_identity();

// For measurements and tests: voices sounding now; bytes of sample data in
// memory; frames rendered since the last start.
int syn_voices();
size_t syn_sample_bytes();
unsigned long long syn_frames();
