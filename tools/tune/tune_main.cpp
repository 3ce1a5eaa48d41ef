// grottan-tune [--soundfont FILE] [--tune game.mid] [--seconds S] [--wav OUT]
//              SECTION [CHANNEL]
// Plays section SECTION of the tune (channel CHANNEL, 1..16, alone when
// given) through the game's synthesiser for S seconds (default: the
// section's length) and prints its loudness: RMS and peak in dBFS, the
// louder of the two sides, and the samples the SoundFont gave it.
#include <sndfile.h>
#include <time.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/music.h"
#include "platform/synth.h"

namespace {
int RATE = 44100;

double db(double v) { return v > 0 ? 20 * std::log10(v / 32768.0) : -200; }

int usage() {
    std::fprintf(stderr, "usage: grottan-tune [--soundfont FILE] [--tune FILE] [--seconds S] [--wav OUT] SECTION [CHANNEL]\n");
    return 2;
}

// A copy of the tune's file with only `channel`'s notes (1..16) kept.
std::vector<unsigned char> one_channel(const std::vector<unsigned char> &midi, int channel);
}  // namespace

int main(int argc, char **argv) {
    std::string sf, tune = "game.mid", wav;
    double seconds = 0;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--soundfont" && i + 1 < argc) sf = argv[++i];
        else if (a == "--tune" && i + 1 < argc) tune = argv[++i];
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--wav" && i + 1 < argc) wav = argv[++i];
        else if (a == "--rate" && i + 1 < argc) RATE = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] == '-') return usage();
        else rest.push_back(a);
    }
    if (rest.empty() || rest.size() > 2) return usage();
    const int section = std::atoi(rest[0].c_str());
    const int channel = rest.size() == 2 ? std::atoi(rest[1].c_str()) : 0;
    if (!mus_load_file(tune.c_str())) {
        std::fprintf(stderr, "grottan-tune: cannot read the tune %s\n", tune.c_str());
        return 1;
    }
    if (channel) {
        std::vector<unsigned char> bytes;
        if (std::FILE *f = std::fopen(tune.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
            std::fclose(f);
        }
        bytes = one_channel(bytes, channel);
        if (!mus_load_bytes(bytes.data(), bytes.size())) return 1;
    }
    if (sf.empty()) sf = syn_find_soundfont();
    std::string why;
    if (!syn_open(sf.c_str(), RATE, &why)) {
        std::fprintf(stderr, "grottan-tune: %s %s\n", sf.c_str(), why.c_str());
        return 1;
    }
    u32 start, end;
    if (!mus_section(section, &start, &end)) {
        std::fprintf(stderr, "grottan-tune: the tune has no section %d\n", section);
        return 1;
    }
    if (seconds <= 0) seconds = (end - start) * (mus_tempo() / 1e6) / mus_division();
    mus_start(section, 0);
    syn_follow();
    const long n = static_cast<long>(seconds * RATE);
    std::vector<s16> pcm(2 * static_cast<size_t>(n));
    timespec t0, t1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    syn_render(pcm.data(), static_cast<int>(n));
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    const double cpu = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    double sum[2] = {0, 0}, peak = 0;
    for (long i = 0; i < 2 * n; ++i) {
        sum[i & 1] += double(pcm[i]) * pcm[i];
        peak = std::max(peak, std::fabs(double(pcm[i])));
    }
    const double rms = std::sqrt(std::max(sum[0], sum[1]) / (n ? n : 1));
    std::printf("section %d channel %d: rms %.1f dBFS peak %.1f dBFS over %.1f s; synthesis %.2f %% of a core\n",
                section, channel, db(rms), db(peak), seconds, 100 * cpu / seconds);
    if (!wav.empty()) {
        SF_INFO info{};
        info.samplerate = RATE;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *out = sf_open(wav.c_str(), SFM_WRITE, &info);
        if (!out) return 1;
        sf_write_short(out, pcm.data(), 2 * n);
        sf_close(out);
    }
    syn_close();
    return 0;
}

namespace {
std::vector<unsigned char> one_channel(const std::vector<unsigned char> &midi, int channel) {
    // Format 0 or 1: every note event of another channel becomes a note on
    // with velocity 0 of the same length, so the timing stays as it was.
    std::vector<unsigned char> out = midi;
    size_t i = 14;
    while (i + 8 <= out.size()) {
        const size_t len = size_t(out[i + 4]) << 24 | size_t(out[i + 5]) << 16 | size_t(out[i + 6]) << 8 | out[i + 7];
        size_t p = i + 8, end = std::min(out.size(), p + len);
        unsigned char status = 0;
        while (p < end) {
            while (p < end && (out[p++] & 0x80)) {}   // delta time
            if (p >= end) break;
            unsigned char b = out[p];
            if (b == 0xFF) {
                size_t q = p + 2, n = 0;
                while (q < end) { n = n << 7 | (out[q] & 0x7F); if (!(out[q++] & 0x80)) break; }
                p = q + n;
                continue;
            }
            if (b == 0xF0 || b == 0xF7) {
                size_t q = p + 1, n = 0;
                while (q < end) { n = n << 7 | (out[q] & 0x7F); if (!(out[q++] & 0x80)) break; }
                p = q + n;
                continue;
            }
            size_t d = p;
            if (b & 0x80) { status = b; d = p + 1; }
            const int kind = status & 0xF0, ch = (status & 0x0F) + 1;
            const size_t args = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if ((kind == 0x90 || kind == 0x80) && ch != channel && d + 1 < end) {
                if (b & 0x80) out[p] = static_cast<unsigned char>(0x90 | (status & 0x0F));
                else if (kind == 0x80) break;   // running note-offs of another channel: left as they are
                out[d + 1] = 0;
            }
            p = d + args;
        }
        i += 8 + len;
    }
    return out;
}
}  // namespace
