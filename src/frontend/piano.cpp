// SPDX-License-Identifier: GPL-3.0-or-later
// The title's piano: the keyboard picture and its strip of 32 white keys,
// lit for the notes of the title tune sounding now.
#include <cstring>
#include "data/gfx.h"
#include "frontend/frontend.h"
#include "platform/gr.h"

// Key shapes from left to right, C D E F G A B over and over.
const u8 PIANOkey[32] = {
    0, 1, 2, 0, 1, 1, 2, 0, 1, 2, 0, 1, 1, 2, 0, 1,
    2, 0, 1, 1, 2, 0, 1, 2, 0, 1, 1, 2, 0, 1, 2, 3,
};
u8 PIANOkhit[32];

static const int PIANO_Y = 64;
static const int KEYS_Y = 112;

void DrawPiano() {
    for (int r = 0; r < 64; ++r)
        for (int x = 0; x < 256; ++x) gr_gfx_putpixel(x, PIANO_Y + r, GFXpiano[r * 256 + x]);
}

void UpdatePianoKeys() {
    for (int j = 0; j < 32; ++j) {
        // PIANOkey holds 0..3, so the image is 0..7 of the eight in GFXpkeys.
        const int image = (PIANOkey[j] & 3) + (PIANOkhit[j] == 1 ? 4 : 0);
        const u8 *src = &GFXpkeys[image * 128];
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c) gr_gfx_putpixel(8 * j + c, KEYS_Y + r, src[r * 8 + c]);
    }
}

void ClearPianoKeys() { std::memset(PIANOkhit, 0, sizeof PIANOkhit); }

// White keys counted from the C of MIDI note 0; a sharp counts as the
// white key below it.
static int white_keys_below(int note) {
    static const u8 in_octave[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    return note / 12 * 7 + in_octave[note % 12];
}

int PianoKeyForNote(int note) {
    if (note < 0) return -1;
    const int key = white_keys_below(note) - white_keys_below(PIANO_LOW_NOTE);
    return key >= 0 && key < 32 ? key : -1;
}

void LightPianoKeys() {
    u8 notes[32];
    int n = gr_snd_sounding(notes, 32);
    if (n > 32) n = 32;   // never trust a count past our buffer
    for (int i = 0; i < n; ++i) {
        const int key = PianoKeyForNote(notes[i]);
        if (key >= 0) PIANOkhit[key] = 1;
    }
}
