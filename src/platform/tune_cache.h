// SPDX-License-Identifier: GPL-3.0-or-later
// The tune, recorded. Synthesising it costs more than everything else the
// program does together, yet a start of the music clock sounds the same
// every time: it begins from a silent synthesiser, plays its parts once and
// then loops the last. So the first time a start is played on this machine
// the synthesiser's output is written down as it goes, and once its looping
// part has played through twice the recording is kept. From then on that
// start plays from the file: the opening as recorded, then the loop's second
// pass over and over. The second pass begins with the tails of the first, as
// every later pass does with those of the one before, so the loop joins
// seamlessly.
//
// A recording's name is a hash of everything that decides its sound: the
// tune, the start's parts, the synthesiser's settings and rate and the
// SoundFont's file. Another SoundFont, tune or rate records afresh. A file
// that does not match what its name says, or cannot be read, is not used.
//
// The calls stand in for syn_follow, syn_render and syn_hold, from the one
// thread of the mode loop.
#pragma once
#include <string>
#include "data/types.h"

// The variable that moves the recordings elsewhere, or with "off" keeps
// none (the tune is then always synthesised).
static const char TC_DIR_ENV[] = "GROTTAN_TUNE_CACHE";

// Where recordings are kept and made; "" keeps none. The directory is made
// when the first recording is.
void tc_set_dir(const std::string &dir);
// The directory the variable and the desktop's cache directory give.
std::string tc_default_dir();

// As syn_follow: takes up a start or stop of the clock, true when there was
// one. A start with a recording plays it; any other is synthesised, and
// recorded when it can be.
bool tc_follow();
// The next `frames` stereo frames of the tune.
void tc_render(s16 *out, int frames);
// As syn_hold. A recording in the making is given up: a held tune is not
// what the start sounds like.
void tc_hold(bool on);
// Lets go of the recording in play and any being made.
void tc_close();

// For measurements and tests: whether the tune now comes from a recording;
// the file of the start in play ("" without a tune or a directory).
bool tc_replaying();
std::string tc_path();
