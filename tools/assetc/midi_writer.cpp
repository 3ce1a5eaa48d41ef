// SPDX-License-Identifier: GPL-3.0-or-later
// A small standard MIDI file writer: format 0, one track, the tempo at tick 0,
// then the tune's events with variable-length delta times, then the end of
// the track at the tune's length (so a looping player keeps the last rest).
#include "assetc.h"

namespace assetc {

namespace {
void put32(Bytes &b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void put16(Bytes &b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
// Variable-length quantity: seven bits a byte, high bit set on all but the last.
void put_vlq(Bytes &b, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    do {
        tmp[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) b.push_back(static_cast<uint8_t>(tmp[n] | (n ? 0x80 : 0)));
}
}  // namespace

Bytes write_midi(const Tune &tune) {
    Bytes track;
    uint32_t usec = 60000000u / static_cast<uint32_t>(tune.bpm);
    put_vlq(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, static_cast<uint8_t>(usec >> 16), static_cast<uint8_t>(usec >> 8),
                               static_cast<uint8_t>(usec)});
    uint32_t now = 0;
    for (const MidiEvent &e : tune.events) {
        put_vlq(track, e.tick - now);
        now = e.tick;
        track.insert(track.end(), e.data.begin(), e.data.end());
    }
    put_vlq(track, tune.length > now ? tune.length - now : 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    Bytes out = {'M', 'T', 'h', 'd'};
    put32(out, 6);
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(tune.ppq));
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put32(out, static_cast<uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

}  // namespace assetc
