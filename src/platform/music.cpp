// SPDX-License-Identifier: GPL-3.0-or-later
// The music clock: a small reader for standard MIDI files and the clock that
// says which section and which notes are playing at a given retrace. Shared
// by both back ends; the Allegro one follows it with the real player.
#include "platform/music.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "platform/backend.h"
#include "platform/gr.h"

namespace {

const int MAX_NOTES = 8192;   // more than any tune of ours; extra notes are dropped
const int MAX_MARKS = 64;
const u8 PERCUSSION = 9;      // channel 10 carries drums, not pitches

struct Note {
    u32 on, off;
    u8 pitch, channel;
};
struct Mark {
    u32 tick;
    int number;
};

Note notes[MAX_NOTES];
int note_count = 0;
Mark marks[MAX_MARKS];
int mark_count = 0;
u32 division = 0, tempo = 500000, length = 0;
bool loaded = false;

struct Clock {
    bool playing = false;
    bool muted = false;
    u32 t0 = 0;
    int parts = 0;
    MusPart part[2];
    int report[2];
    u32 generation = 0;
} clk;

// Bounds-checked big-endian reader; any overrun marks it bad and reads 0.
struct Reader {
    const u8 *p, *end;
    bool ok = true;
    Reader(const u8 *b, const u8 *e) : p(b), end(e) {}
    u8 byte() {
        if (p >= end) { ok = false; return 0; }
        return *p++;
    }
    u32 be(int n) {
        u32 v = 0;
        while (n--) v = v << 8 | byte();
        return v;
    }
    u32 var() {   // a variable-length quantity: at most four bytes
        u32 v = 0;
        for (int i = 0; i < 4; ++i) {
            u8 b = byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    void skip(u32 n) {
        if (n > static_cast<size_t>(end - p)) { ok = false; p = end; return; }
        p += n;
    }
};

// "section N" (any case, spaces allowed) gives N; anything else -1.
int section_number(const u8 *text, u32 n) {
    static const char word[] = "section";
    const u32 wl = sizeof word - 1;
    if (n <= wl) return -1;
    for (u32 i = 0; i < wl; ++i)
        if ((text[i] | 0x20) != word[i]) return -1;
    u32 i = wl;
    while (i < n && text[i] == ' ') ++i;
    if (i == n) return -1;
    int v = 0;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9' || v > 9999) return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

bool read_track(Reader &r, bool &tempo_seen, u32 &tempo_tick) {
    int open[16][128];
    for (auto &ch : open)
        for (int &n : ch) n = -1;
    u32 tick = 0;
    u8 status = 0;
    bool ended = false;
    while (r.ok && r.p < r.end && !ended) {
        tick += r.var();
        u8 b = r.byte();
        if (b == 0xFF) {
            u8 type = r.byte();
            u32 n = r.var();
            if (!r.ok || n > static_cast<size_t>(r.end - r.p)) return false;
            const u8 *data = r.p;
            r.skip(n);
            if (type == 0x51 && n == 3 && (!tempo_seen || tick < tempo_tick)) {
                u32 t = static_cast<u32>(data[0]) << 16 | data[1] << 8 | data[2];
                if (t > 0) { tempo = t; tempo_seen = true; tempo_tick = tick; }
            } else if (type == 0x06) {
                int s = section_number(data, n);
                if (s >= 0 && mark_count < MAX_MARKS) marks[mark_count++] = {tick, s};
            } else if (type == 0x2F) {
                ended = true;
            }
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            r.skip(r.var());
            continue;
        }
        u8 d1;
        if (b & 0x80) {
            status = b;
            d1 = r.byte();
        } else {
            if (!status) return false;   // running status with nothing to run on
            d1 = b;
        }
        const u8 kind = status & 0xF0, ch = status & 0x0F;
        if (kind == 0xC0 || kind == 0xD0) continue;
        u8 d2 = r.byte();
        if (kind != 0x80 && kind != 0x90) continue;
        const u8 pitch = d1 & 0x7F;
        int &slot = open[ch][pitch];
        if (slot >= 0) { notes[slot].off = tick; slot = -1; }
        if (kind == 0x90 && d2 > 0 && note_count < MAX_NOTES) {
            slot = note_count;
            notes[note_count++] = {tick, tick, pitch, ch};
        }
    }
    // A note still held when the track ends is let go there.
    for (auto &chan : open)
        for (int n : chan)
            if (n >= 0) notes[n].off = tick;
    if (tick > length) length = tick;
    return r.ok;
}

bool parse(const u8 *data, size_t size) {
    note_count = mark_count = 0;
    length = 0;
    tempo = 500000;
    Reader r(data, data + size);
    if (r.be(4) != 0x4D546864) return false;   // "MThd"
    u32 hl = r.be(4);
    if (hl < 6) return false;
    r.be(2);   // format: 0 and 1 read the same way here
    u32 tracks = r.be(2);
    division = r.be(2);
    r.skip(hl - 6);
    if (!r.ok || division == 0 || (division & 0x8000)) return false;   // no SMPTE time
    bool tempo_seen = false;
    u32 tempo_tick = 0;
    for (u32 t = 0; t < tracks; ++t) {
        if (r.be(4) != 0x4D54726B) return false;   // "MTrk"
        u32 n = r.be(4);
        if (!r.ok || n > static_cast<size_t>(r.end - r.p)) return false;
        Reader tr(r.p, r.p + n);
        if (!read_track(tr, tempo_seen, tempo_tick)) return false;
        r.skip(n);
    }
    for (int i = 0; i < note_count; ++i)
        if (notes[i].off > length) length = notes[i].off;
    std::stable_sort(notes, notes + note_count, [](const Note &a, const Note &b) { return a.on < b.on; });
    std::stable_sort(marks, marks + mark_count, [](const Mark &a, const Mark &b) { return a.tick < b.tick; });
    return true;
}

// Ticks of the tune played in the retraces since the start: 60 retraces a
// second at `tempo` microseconds a beat of `division` ticks.
unsigned long long elapsed_ticks(u32 now) {
    const unsigned __int128 us = static_cast<unsigned __int128>(static_cast<u32>(now - clk.t0)) * 1000000u;
    return static_cast<unsigned long long>(us * division / (60ull * tempo));
}

// Where the clock is: the part, the tick of the tune, the wraps of the part.
int locate(u32 now, u32 *tick, u32 *loops) {
    unsigned long long t = elapsed_ticks(now);
    *loops = 0;
    for (int i = 0; i < clk.parts; ++i) {
        const MusPart &p = clk.part[i];
        const u32 len = p.end - p.start;
        if (!p.loop) {
            if (t < len) { *tick = p.start + static_cast<u32>(t); return i; }
            t -= len;
            continue;
        }
        if (len == 0) { *tick = p.start; return i; }
        *tick = p.start + static_cast<u32>(t % len);
        *loops = static_cast<u32>(t / len);
        return i;
    }
    // Only parts that play once, all played: stay at the end of the last.
    *tick = clk.part[clk.parts - 1].end;
    return clk.parts - 1;
}

bool find_section(int number, u32 *start, u32 *end) {
    for (int i = 0; i < mark_count; ++i) {
        if (marks[i].number != number) continue;
        *start = marks[i].tick;
        *end = length;
        for (int j = i + 1; j < mark_count; ++j)
            if (marks[j].tick > marks[i].tick) { *end = marks[j].tick; break; }
        return true;
    }
    return false;
}
}  // namespace

bool mus_load_bytes(const u8 *data, size_t size) {
    mus_stop();
    loaded = data && parse(data, size);
    if (!loaded) mus_clear();
    return loaded;
}

bool mus_load_file(const char *path) {
    std::vector<u8> bytes;
    if (std::FILE *f = std::fopen(path, "rb")) {
        u8 buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    } else {
        mus_clear();
        return false;
    }
    return mus_load_bytes(bytes.data(), bytes.size());
}

void mus_clear() {
    mus_stop();
    loaded = false;
    note_count = mark_count = 0;
    division = 0;
    tempo = 500000;
    length = 0;
}

bool mus_loaded() { return loaded; }
u32 mus_division() { return division; }
u32 mus_tempo() { return tempo; }
u32 mus_length() { return length; }
bool mus_section(int number, u32 *start, u32 *end) { return loaded && find_section(number, start, end); }

void mus_start(int position, u32 now) {
    clk.playing = true;
    clk.t0 = now;
    clk.parts = 0;
    ++clk.generation;
    if (!loaded) return;
    u32 s, e;
    if (!find_section(position, &s, &e)) {
        // A position the tune does not mark: the whole tune, looping.
        clk.part[0] = {0, length, true, false};
        clk.report[0] = position;
        clk.parts = 1;
        return;
    }
    if (position != MUS_ENDING) {
        clk.part[0] = {s, e, true, false};
        clk.report[0] = position;
        clk.parts = 1;
        return;
    }
    // The ending plays once and runs on into the closing section.
    clk.part[0] = {s, e, false, false};
    clk.report[0] = MUS_ENDING;
    u32 cs, ce;
    if (find_section(MUS_CLOSING, &cs, &ce))
        clk.part[1] = {cs, ce, true, false};
    else
        clk.part[1] = {e, e, true, true};
    clk.report[1] = MUS_CLOSING;
    clk.parts = 2;
}

void mus_stop() {
    if (clk.playing) ++clk.generation;
    clk.playing = false;
    clk.parts = 0;
}

bool mus_playing() { return clk.playing; }
void mus_set_muted(bool muted) { clk.muted = muted; }
bool mus_muted() { return clk.muted; }

int mus_position(u32 now) {
    if (!clk.playing || clk.parts == 0) return 0;
    u32 tick, loops;
    return clk.report[locate(now, &tick, &loops)];
}

long mus_tick(u32 now) {
    if (!clk.playing || clk.parts == 0) return -1;
    u32 tick, loops;
    locate(now, &tick, &loops);
    return static_cast<long>(tick);
}

u32 mus_loops(u32 now) {
    if (!clk.playing || clk.parts == 0) return 0;
    u32 tick, loops;
    locate(now, &tick, &loops);
    return loops;
}

int mus_sounding(u32 now, u8 *out, int max) {
    if (!clk.playing || clk.muted || clk.parts == 0 || !out || max <= 0) return 0;
    u32 tick, loops;
    const MusPart &p = clk.part[locate(now, &tick, &loops)];
    if (p.silent) return 0;
    int n = 0;
    // Notes are sorted by their start; a note begun before the part's start
    // is not heard, since the player starts the part there.
    for (int i = 0; i < note_count && notes[i].on <= tick && n < max; ++i) {
        const Note &note = notes[i];
        if (note.on < p.start || note.off <= tick || note.channel == PERCUSSION) continue;
        bool dup = false;
        for (int j = 0; j < n; ++j) dup |= out[j] == note.pitch;
        if (!dup) out[n++] = note.pitch;
    }
    return n;
}

int mus_part_now(u32 now) {
    if (!clk.playing || clk.parts == 0) return -1;
    u32 tick, loops;
    return locate(now, &tick, &loops);
}

bool mus_part(int i, MusPart *part) {
    if (i < 0 || i >= clk.parts) return false;
    *part = clk.part[i];
    return true;
}

u32 mus_generation() { return clk.generation; }

// The two sound queries both back ends answer from the clock.
int gr_snd_getmodpos() { return mus_position(gr_retraces); }
int gr_snd_sounding(u8 *notes_out, int max) { return mus_sounding(gr_retraces, notes_out, max); }
