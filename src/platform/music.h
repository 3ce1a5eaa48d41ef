// SPDX-License-Identifier: GPL-3.0-or-later
// The music clock: the tune's sections and notes, and where the playing has
// got to. Everything is worked out from the retraces since the section was
// started and the tune's tempo, so the headless back end reports exactly what
// the real one plays and a replay hears the same tune at the same frame.
//
// Sections are marked inside "game.mid" by marker meta events whose text is
// "section N", at the first tick of each section; a section runs to the next
// marker or to the end of the tune.
#pragma once
#include <cstddef>
#include "data/types.h"

// Position the ending's section reaches once it has played through.
static const int MUS_ENDING = 32;
static const int MUS_CLOSING = 17;

// Reads a standard MIDI file. On any fault the clock has no tune (silent,
// position 0) and false is returned.
bool mus_load_file(const char *path);
bool mus_load_bytes(const u8 *data, size_t size);
void mus_clear();
bool mus_loaded();

// What the tune file says, for the player and for tests.
u32 mus_division();                  // ticks per beat
u32 mus_tempo();                     // microseconds per beat
u32 mus_length();                    // ticks to the end of the tune
// First and end tick of section `number`; false if the tune has none.
bool mus_section(int number, u32 *start, u32 *end);

// The clock. `now` is the retrace count (gr_retraces).
void mus_start(int position, u32 now);
void mus_stop();
bool mus_playing();
void mus_set_muted(bool muted);
bool mus_muted();
// The section being played: the one asked for, MUS_CLOSING once the ending
// has run through; 0 while nothing plays or without a tune.
int mus_position(u32 now);
// Tick of the tune being played now, or -1 while nothing plays.
long mus_tick(u32 now);
// How many times the part in play has wrapped round to its start.
u32 mus_loops(u32 now);
// Distinct pitches sounding now (percussion left out), at most `max`.
int mus_sounding(u32 now, u8 *notes, int max);

// How a player follows the clock. A start is one or two parts: a part plays
// from `start` to `end` (ticks) once or looping; a silent part sounds nothing.
// The part in play changes only when a section that plays once has run out.
struct MusPart {
    u32 start, end;
    bool loop;
    bool silent;
};
// Index of the part the clock is in now (0 or 1), -1 while nothing plays.
int mus_part_now(u32 now);
// Part `i` of the current start; false if there is no such part.
bool mus_part(int i, MusPart *part);
// Number of times the clock has been started; a player notices a restart by it.
u32 mus_generation();
