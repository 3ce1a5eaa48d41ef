// SPDX-License-Identifier: GPL-3.0-or-later
// The tune's way out: a looping 16-bit stereo sample played by one voice of
// Allegro's mixer, the mixer the effects go through, used as a ring. Each
// feed looks where the mixer is reading, silences what it has played since
// the last feed and renders the synthesiser's next frames up to a fixed lead
// ahead of it. The feed may come at any rate (the mode loop feeds it at every
// key sample and retrace); between feeds the mixer plays what is queued, and
// a feed that comes too late finds silence played, never old music.
#include <allegro.h>
#include <algorithm>
#include <cstring>
#include "platform/allegro/allegro_backend.h"
#include "platform/tune_cache.h"

namespace {
const int RING_MS = 500;      // the ring; a feed later than this starts over
// Rendered ahead of the mixer's read position. The mixer reads a whole
// fragment of the output at a time (35 ms), several in a row when the
// output has room for them, and the feed comes once a retrace: a lead
// shorter than that let the mixer read past what was written, and each
// such gap put the tune a little later.
const int LEAD_MS = 160;
const int MARGIN_MS = 25;     // a new start is written this far ahead
const int FADE = 256;         // frames of cross-fade from the old tune to the new

SAMPLE *ring = nullptr;
int voice = -1;
int frames = 0, lead = 0, margin = 0;
int last_pos = 0;
long long last_ns = 0;
unsigned long long played = 0, written = 0;   // frames since the voice started
bool silent = false;     // the tune cannot be heard: nothing is synthesised
s16 scratch[2 * 1024];

unsigned short *frame_at(unsigned long long f) {
    return static_cast<unsigned short *>(ring->data) + 2 * static_cast<size_t>(f % static_cast<unsigned>(frames));
}

// Frames from `f` that lie one after another in the ring, at most `n`.
int run_at(unsigned long long f, unsigned long long n) {
    const unsigned long long room = static_cast<unsigned>(frames) - f % static_cast<unsigned>(frames);
    return static_cast<int>(std::min(n, room));
}

// Allegro's 16-bit samples are unsigned: silence is 0x8000.
void silence(unsigned long long from, unsigned long long to) {
    while (from < to) {
        const int n = run_at(from, to - from);
        std::fill_n(frame_at(from), 2 * n, static_cast<unsigned short>(0x8000));
        from += static_cast<unsigned long long>(n);
    }
}

// Renders into the ring from `written` up to `to`; the first `fade` frames
// are blended with what was queued there.
void render_to(unsigned long long to, int fade) {
    int faded = 0;
    while (written < to) {
        const int n = run_at(written, std::min<unsigned long long>(to - written, 1024));
        tc_render(scratch, n);
        unsigned short *p = frame_at(written);
        const int blend = 2 * std::max(0, std::min(n, fade - faded));
        for (int i = 0; i < blend; ++i) {
            const int old = static_cast<int>(p[i]) - 0x8000, k = faded + i / 2;
            p[i] = static_cast<unsigned short>((old * (fade - k) + scratch[i] * k) / fade + 0x8000);
        }
        for (int i = blend; i < 2 * n; ++i) p[i] = static_cast<unsigned short>(scratch[i] + 0x8000);
        faded += n;
        written += static_cast<unsigned long long>(n);
    }
}
}  // namespace

bool al_tune_open(int rate) {
    al_tune_close();
    frames = rate * RING_MS / 1000;
    lead = rate * LEAD_MS / 1000;
    margin = rate * MARGIN_MS / 1000;
    ring = create_sample(16, TRUE, rate, frames);
    if (!ring) return false;
    played = written = 0;
    silent = false;
    silence(0, static_cast<unsigned long long>(frames));
    voice = allocate_voice(ring);
    if (voice < 0) {
        destroy_sample(ring);
        ring = nullptr;
        return false;
    }
    voice_set_playmode(voice, PLAYMODE_LOOP);
    voice_set_priority(voice, 255);
    voice_set_pan(voice, 128);
    voice_set_volume(voice, 0);
    last_pos = 0;
    last_ns = al_now_ns();
    voice_start(voice);
    return true;
}

void al_tune_close() {
    if (voice >= 0) {
        voice_stop(voice);
        deallocate_voice(voice);
    }
    voice = -1;
    if (ring) destroy_sample(ring);
    ring = nullptr;
}

// At level 0 the synthesiser is held: it keeps its place and synthesises
// silence, and the mixer only steps over a voice at volume 0. Heard again,
// the tune comes after the silence queued (at most the lead), in time with
// its clock.
void al_tune_volume(int level) {
    if (voice < 0) return;
    voice_set_volume(voice, level);
    if ((level == 0) == silent) return;
    silent = level == 0;
    tc_hold(silent);
}

void al_tune_feed(bool restarted) {
    if (voice < 0) return;
    const int pos = voice_get_position(voice);
    const long long now = al_now_ns();
    if (pos < 0 || pos >= frames) return;
    const unsigned long long moved = static_cast<unsigned>((pos - last_pos + frames) % frames);
    const bool stalled = now - last_ns > static_cast<long long>(RING_MS) * 1000000 / 2;
    last_pos = pos;
    last_ns = now;
    if (stalled) {   // the mixer may have gone round more than once: start over
        played += moved;
        silence(0, static_cast<unsigned long long>(frames));
        written = played + static_cast<unsigned long long>(margin);
        render_to(played + static_cast<unsigned long long>(lead), 0);
        return;
    }
    silence(played, played + moved);
    played += moved;
    int fade = 0;
    if (written < played + static_cast<unsigned long long>(margin)) {
        written = played + static_cast<unsigned long long>(margin);   // late: go on after a gap
    } else if (restarted) {
        written = played + static_cast<unsigned long long>(margin);   // the new tune replaces what was queued
        fade = FADE;
    }
    render_to(played + static_cast<unsigned long long>(lead), fade);
}
