// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-tune [--soundfont FILE] [--tune game.mid] [--seconds S] [--wav OUT]
//              SECTION [CHANNEL]
// Plays section SECTION of the tune (channel CHANNEL, 1..16, alone when
// given) through the game's synthesiser for S seconds (default: the
// section's length) and prints its loudness: RMS and peak in dBFS, the
// louder of the two sides, and the samples the SoundFont gave it.
//
// grottan-tune --record [--soundfont FILE] [--tune game.mid] SECTION
// Records the start of SECTION into the game's tune recordings
// ($GROTTAN_TUNE_CACHE, else the desktop's cache directory) at the game's
// rate, as the game does the first time it plays it, and says where.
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
#include "platform/tune_cache.h"

namespace {
int RATE = 44100;

double db(double v) { return v > 0 ? 20 * std::log10(v / 32768.0) : -200; }

int usage() {
    std::fprintf(stderr, "usage: grottan-tune [--soundfont FILE] [--tune FILE] [--seconds S] [--wav OUT] SECTION [CHANNEL]\n"
                         "       grottan-tune --record [--soundfont FILE] [--tune FILE] SECTION\n");
    return 2;
}

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Plays the section's start through the recordings until it comes from one.
int record(int section) {
    tc_set_dir(tc_default_dir());
    mus_start(section, 0);
    tc_follow();
    const std::string path = tc_path();
    if (path.empty()) {
        std::fprintf(stderr, "grottan-tune: section %d cannot be recorded (no directory for it, or it does not loop)\n",
                     section);
        return 1;
    }
    const double t0 = cpu_seconds();
    std::vector<s16> pcm(2 * 1024);
    long frames = 0;
    const bool had = tc_replaying();
    while (!tc_replaying() && frames < 600L * RATE) {
        tc_render(pcm.data(), 1024);
        frames += 1024;
    }
    if (!tc_replaying()) {
        std::fprintf(stderr, "grottan-tune: the recording of section %d could not be written to %s\n", section,
                     path.c_str());
        return 1;
    }
    std::printf("section %d: %s %s (%.1f s of tune, %.2f s of CPU)\n", section, had ? "already in" : "recorded in",
                path.c_str(), frames / double(RATE), cpu_seconds() - t0);
    tc_close();
    return 0;
}
}  // namespace

int main(int argc, char **argv) {
    std::string sf, tune = "game.mid", wav;
    double seconds = 0;
    std::vector<std::string> rest;
    bool recording = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record") {
            recording = true;
            RATE = SYN_GAME_RATE;
        } else if (a == "--soundfont" && i + 1 < argc) sf = argv[++i];
        else if (a == "--tune" && i + 1 < argc) tune = argv[++i];
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--wav" && i + 1 < argc) wav = argv[++i];
        else if (a == "--rate" && i + 1 < argc) RATE = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] == '-') return usage();
        else rest.push_back(a);
    }
    if (rest.empty() || rest.size() > (recording ? 1u : 2u)) return usage();
    const int section = std::atoi(rest[0].c_str());
    const int channel = rest.size() == 2 ? std::atoi(rest[1].c_str()) : 0;
    if (!mus_load_file(tune.c_str())) {
        std::fprintf(stderr, "grottan-tune: cannot read the tune %s\n", tune.c_str());
        return 1;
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
    if (recording) return record(section);
    if (seconds <= 0) seconds = (end - start) * (mus_tempo() / 1e6) / mus_division();
    syn_solo(channel - 1);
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
