// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tune.h"

// A one-track tune at 120 beats a minute (a beat is 30 retraces) from
// (tick, event bytes) pairs in order; 96 ticks a beat.
std::vector<u8> fx_midi(const std::vector<std::pair<u32, std::vector<u8>>> &events) {
    std::vector<u8> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};   // 500,000 us a beat
    u32 last = 0;
    auto var = [&track](u32 v) {
        u8 buf[4];
        int n = 0;
        do { buf[n++] = v & 0x7F; v >>= 7; } while (v);
        while (n--) track.push_back(static_cast<u8>(buf[n] | (n ? 0x80 : 0)));
    };
    for (const auto &e : events) {
        var(e.first - last);
        last = e.first;
        track.insert(track.end(), e.second.begin(), e.second.end());
    }
    const u8 end_of_track[] = {0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), end_of_track, end_of_track + 4);
    std::vector<u8> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const u32 n = static_cast<u32>(track.size());
    for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<u8>(n >> s));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

std::vector<u8> fx_marker(int section) {
    const std::string text = "section " + std::to_string(section);
    // Sized once and filled in place: GCC 12 misreads a growing vector here.
    std::vector<u8> e(3 + text.size());
    e[0] = 0xFF;
    e[1] = 0x06;
    e[2] = static_cast<u8>(text.size());
    for (size_t i = 0; i < text.size(); ++i) e[3 + i] = static_cast<u8>(text[i]);
    return e;
}
