// SPDX-License-Identifier: GPL-3.0-or-later
// The three sound effects, synthesised: a key chime, a blip for jumps and
// falls (the game bends its pitch), and a falling death sound.
#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include "assetc.h"

namespace assetc {

namespace {
const double PI = 3.14159265358979323846;

int16_t clip(double v) {
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    return static_cast<int16_t>(std::lround(v * 32000.0));
}

// A square wave softened by its first few odd harmonics only.
double soft_square(double phase) {
    return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
}
}  // namespace

// Two bell strikes a fifth apart, each a few inharmonic partials that fade.
std::vector<int16_t> synth_pick() {
    const int n = SAMPLE_RATE * 30 / 100;
    std::vector<int16_t> out(n);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        const double strikes[2][2] = {{0.0, 1318.5}, {0.06, 1975.5}};   // E6, then B6
        for (const auto &s : strikes) {
            double u = t - s[0];
            if (u < 0) continue;
            double env = std::exp(-u * 14.0) * std::min(1.0, u * 800.0);
            double f = s[1];
            v += env * (0.55 * std::sin(2 * PI * f * u) + 0.25 * std::sin(2 * PI * f * 2.01 * u) +
                        0.12 * std::sin(2 * PI * f * 3.98 * u));
        }
        out[i] = clip(0.8 * v);
    }
    return out;
}

// 70 ms around 330 Hz with a slight upward bend, so that the game's own
// pitch changes (0.6 to 3 times) stay in a pleasant range.
std::vector<int16_t> synth_jump() {
    const int n = SAMPLE_RATE * 70 / 1000;
    std::vector<int16_t> out(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        double f = 330.0 * (1.0 + 0.12 * t);
        phase += 2 * PI * f / SAMPLE_RATE;
        double env = std::min(1.0, i / 40.0) * (1.0 - t) * (1.0 - t * 0.3);
        out[i] = clip(0.55 * env * soft_square(phase));
    }
    return out;
}

// A wobbling tone that slides down three octaves and fades.
std::vector<int16_t> synth_die() {
    const int n = SAMPLE_RATE * 9 / 10;
    std::vector<int16_t> out(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        double f = 880.0 * std::pow(0.125, t) * (1.0 + 0.04 * std::sin(2 * PI * 11.0 * t * 0.9));
        phase += 2 * PI * f / SAMPLE_RATE;
        double env = std::min(1.0, i / 60.0) * (1.0 - t);
        out[i] = clip(0.5 * env * soft_square(phase));
    }
    return out;
}

bool write_wav(const std::string &path, const std::vector<int16_t> &pcm) {
    SF_INFO info{};
    info.samplerate = SAMPLE_RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_count_t n = sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    return sf_close(f) == 0 && n == static_cast<sf_count_t>(pcm.size());
}

}  // namespace assetc
