// SPDX-License-Identifier: GPL-3.0-or-later
// The palette source: 256 entries of red, green, blue (0..63).
//   color N R G B
//   ramp FIRST LAST R0 G0 B0 R1 G1 B1 [GAMMA]
// A ramp runs from the first colour at FIRST to the second at LAST; with a
// gamma the steps bunch towards the first colour (gamma > 1) or the last.
#include <cmath>
#include <cstdlib>
#include "assetc.h"
#include "lines.h"

namespace assetc {

namespace {
int component(const std::string &tok, const std::string &name, int line) {
    long v = parse_number(tok, name, line);
    if (v < 0 || v > 63) throw AssetError(name, line, "colour component must be 0..63");
    return static_cast<int>(v);
}
int entry(const std::string &tok, const std::string &name, int line) {
    long v = parse_number(tok, name, line);
    if (v < 0 || v > 255) throw AssetError(name, line, "palette entry must be 0..255");
    return static_cast<int>(v);
}
}  // namespace

Bytes compile_palette(const std::string &text, const std::string &name) {
    Bytes pal(768, 0);
    for (const Line &ln : split_lines(text)) {
        std::vector<std::string> t = split_words(ln.text);
        if (t.empty() || is_comment(ln.text)) continue;
        if (t[0] == "color" && t.size() == 5) {
            int n = entry(t[1], name, ln.number);
            for (int c = 0; c < 3; ++c) pal[n * 3 + c] = static_cast<uint8_t>(component(t[2 + c], name, ln.number));
        } else if (t[0] == "ramp" && (t.size() == 9 || t.size() == 10)) {
            int a = entry(t[1], name, ln.number), b = entry(t[2], name, ln.number);
            if (b <= a) throw AssetError(name, ln.number, "a ramp runs from a lower entry to a higher one");
            int c0[3], c1[3];
            for (int c = 0; c < 3; ++c) {
                c0[c] = component(t[3 + c], name, ln.number);
                c1[c] = component(t[6 + c], name, ln.number);
            }
            double gamma = 1.0;
            if (t.size() == 10) {
                char *end = nullptr;
                gamma = std::strtod(t[9].c_str(), &end);
                if (*end != '\0' || gamma <= 0.0) throw AssetError(name, ln.number, "gamma must be a positive number");
            }
            for (int n = a; n <= b; ++n) {
                double f = std::pow(static_cast<double>(n - a) / (b - a), gamma);
                for (int c = 0; c < 3; ++c)
                    pal[n * 3 + c] = static_cast<uint8_t>(std::lround(c0[c] + (c1[c] - c0[c]) * f));
            }
        } else {
            throw AssetError(name, ln.number, "expected 'color N R G B' or 'ramp A B R0 G0 B0 R1 G1 B1 [GAMMA]'");
        }
    }
    return pal;
}

}  // namespace assetc
