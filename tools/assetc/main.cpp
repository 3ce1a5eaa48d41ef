// SPDX-License-Identifier: GPL-3.0-or-later
// assetc: the Grottan asset compiler.
//   assetc build ASSETS OUT                 compile every source
//   assetc --png FILE OUT.png [--scale N] [--bank B] [--palette PAL]
//                                           render a gfxdata file for review
//   assetc --sections SCORE                 list the tune's sections and lengths
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "assetc.h"

using namespace assetc;

namespace {
// Command line front end: main picks a mode from the first argument and leaves the compiling and
// drawing to other routines. The picture mode loads a data file and a palette, lays the data out
// and writes a PNG; the sections mode compiles a score only to print its timing; build hands both
// directories to build_all. The exit status is 0 for success, 1 for a failed read, compile or
// write, and 2 for a command line that is not understood.
int usage() {
    std::fprintf(stderr,
                 "usage: assetc build ASSETS OUT\n"
                 "       assetc --png GFXDATA-FILE OUT.png [--scale N] [--bank B] [--palette PALMAIN]\n"
                 "       assetc --sections SCORE\n");
    return 2;
}

// The caller must look at ok, not at the size: an unreadable file and an empty one both give no
// bytes.
Bytes load(const std::string &path, bool &ok) {
    std::string t = read_text(path, ok);
    return Bytes(t.begin(), t.end());
}

int png_mode(int argc, char **argv) {
    if (argc < 4) return usage();
    std::string in = argv[2], outp = argv[3];
    int scale = 2, bank = 3;
    // The palette is looked for beside the input: a/b/keys gives a/b/palmain, and a bare keys
    // gives ./palmain.
    std::string dir = in.find('/') == std::string::npos ? "." : in.substr(0, in.rfind('/'));
    std::string pal = dir + "/palmain";
    for (int i = 4; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--scale")) scale = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--bank")) bank = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--palette")) pal = argv[i + 1];
        else return usage();
    }
    bool ok = false;
    Bytes data = load(in, ok);
    if (!ok) { std::fprintf(stderr, "assetc: cannot read %s\n", in.c_str()); return 1; }
    Bytes palette = load(pal, ok);
    // 768 bytes are 256 entries of three components, so any byte used as an index has a colour.
    if (!ok || palette.size() < 768) { std::fprintf(stderr, "assetc: cannot read the palette %s\n", pal.c_str()); return 1; }
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    std::string base = in.substr(in.rfind('/') + 1);
    if (base == "fant") {
        // Show the shade around its letters: letters bright, shade grey.
        bool have = false;
        Bytes font = load(dir + "/fontb", have);
        // Letters become 2 and shade 1, the two values layout_gfx tells apart for this file. If
        // fontb cannot be read the data stays as it was.
        for (size_t i = 0; have && i < data.size() && i < font.size(); ++i)
            data[i] = font[i] ? 2 : data[i] == 1 ? 1 : 0;
    }
    Bytes pix;
    int w = 0, h = 0;
    if (!layout_gfx(base, data, bank, pix, w, h)) {
        std::fprintf(stderr, "assetc: %s is not a gfxdata file I know\n", base.c_str());
        return 1;
    }
    if (!write_png(outp, pix, w, h, palette, scale)) { std::fprintf(stderr, "assetc: cannot write %s\n", outp.c_str()); return 1; }
    return 0;
}
}  // namespace

// Each section's number, start and length in seconds and in 60 Hz retraces.
int sections_mode(const std::string &path) {
    bool ok = false;
    std::string text = read_text(path, ok);
    if (!ok) { std::fprintf(stderr, "assetc: cannot read %s\n", path.c_str()); return 1; }
    try {
        Tune t = compile_score(text, path);
        // Seconds per tick: at 120 beats a minute and 96 ticks a beat this is 60 / 120 / 96, about
        // 0.0052.
        double tick_s = 60.0 / t.bpm / t.ppq;
        for (size_t i = 0; i < t.sections.size(); ++i) {
            // Sections lie end to end, so one lasts until the next starts, and the last until the
            // tune ends.
            uint32_t end = i + 1 < t.sections.size() ? t.sections[i + 1].second : t.length;
            double len = (end - t.sections[i].second) * tick_s;
            std::printf("section %3d  starts %7.2f s  lasts %7.2f s  (%5.0f retraces)\n", t.sections[i].first,
                        t.sections[i].second * tick_s, len, len * 60.0);
        }
    } catch (const AssetError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

int main(int argc, char **argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "--png")) return png_mode(argc, argv);
    if (argc == 3 && !std::strcmp(argv[1], "--sections")) return sections_mode(argv[2]);
    if (argc != 4 || std::strcmp(argv[1], "build")) return usage();
    try {
        int warnings = build_all(argv[2], argv[3]);
        // Missing graphics are only reported; the exit status stays 0.
        if (warnings) std::fprintf(stderr, "assetc: %d graphics file(s) still missing\n", warnings);
    } catch (const AssetError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
