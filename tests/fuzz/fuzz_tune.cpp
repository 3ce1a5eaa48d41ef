// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the tune file: the first byte picks the section a start
// asks for, the rest is read as a MIDI file; the clock is then asked where
// it is and what sounds at retraces spread over a long run, its wrap included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "platform/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    // 0..63 covers every section a game asks for, the ending (32) among them.
    const int position = data[0] & 0x3F;
    const bool started_late = data[0] & 0x40;
    mus_load_bytes(data + 1, size - 1);

    u32 s = 0, e = 0;
    if (mus_section(position, &s, &e) && e < s) std::abort();   // a section runs forwards

    // A start near the top of the retrace counter runs across its wrap.
    const u32 t0 = started_late ? 0xFFFFF000u : 0u;
    mus_start(position, t0);
    static const u32 later[] = {0, 1, 59, 60, 3600, 100000, 0x1000, 0x7FFFFFFF};
    u8 notes[16];
    for (u32 dt : later) {
        const u32 now = t0 + dt;
        mus_position(now);
        const long tick = mus_tick(now);
        mus_loops(now);
        const int n = mus_sounding(now, notes, sizeof notes);
        if (n < 0 || n > static_cast<int>(sizeof notes)) std::abort();
        const int part = mus_part_now(now);
        MusPart p;
        if (part >= 0) {
            if (!mus_part(part, &p)) std::abort();   // the part in play exists
            // The tick reported lies inside the part in play.
            if (tick < static_cast<long>(p.start) || (p.end > p.start && tick > static_cast<long>(p.end)))
                std::abort();
        }
    }
    mus_set_muted(true);
    mus_sounding(t0 + 100, notes, sizeof notes);
    mus_set_muted(false);
    mus_stop();
    return 0;
}
