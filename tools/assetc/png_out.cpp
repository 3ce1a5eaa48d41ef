// SPDX-License-Identifier: GPL-3.0-or-later
// Review pictures: any gfxdata file laid out as a grid of its frames and
// written as an RGB PNG through the palette (component x 255 / 63).
#include <png.h>
#include <cstdio>
#include <map>
#include "assetc.h"

namespace assetc {

// Draws a data file as a picture in two steps that share a buffer of palette indices. layout_gfx
// looks the file up by base name in a table of frame sizes and places its frames on a grid, giving
// the indices with their width and height. write_png then enlarges that buffer and turns each
// index into RGB. Both report failure by returning false, and the indices must hold w * h bytes.
bool write_png(const std::string &path, const Bytes &indices, int w, int h, const Bytes &palette, int scale) {
    if (scale < 1) scale = 1;
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a later write error by jumping back to this setjmp, which then returns
    // nonzero, so this branch cleans up after both setup and write failures. The null tests come
    // first because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w * scale), static_cast<png_uint_32>(h * scale), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One output line, already widened by scale; writing it scale times below does the vertical
    // enlargement.
    std::vector<png_byte> row(static_cast<size_t>(w * scale * 3));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int p = indices[static_cast<size_t>(y * w + x)];
            for (int s = 0; s < scale; ++s)
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>((x * scale + s) * 3 + c)] =
                        static_cast<png_byte>(palette.size() >= 768 ? (palette[p * 3 + c] & 63) * 255 / 63 : p);
        }
        for (int s = 0; s < scale; ++s) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // write.
    return std::fclose(fp) == 0;
}

namespace {

// FULL bytes are palette indices as they stand, BANK bytes are shifted by the chosen bank, and
// MONO bytes are reduced to a few fixed colours.
enum Look { FULL, BANK, MONO };
// A run of count frames of w x h pixels, shown cols to a row. The segments of a layout follow each
// other in the data and are stacked downwards in the picture.
struct Segment { int w, h, count, cols; };
struct Layout { Look look; std::vector<Segment> segs; };

const std::map<std::string, Layout> layouts = {
    {"air", {FULL, {{256, 8, 1, 1}}}},
    {"blocks", {BANK, {{8, 8, 104, 16}}}},
    {"conv", {BANK, {{8, 8, 40, 8}}}},
    {"gorble", {BANK, {{16, 16, 2, 2}}}},
    {"exits", {FULL, {{16, 16, 21, 7}}}},
    {"fant", {MONO, {{8, 8, 96, 16}}}},
    {"fill", {FULL, {{16, 24, 1, 1}, {72, 24, 1, 1}}}},
    {"final", {FULL, {{256, 64, 1, 1}}}},
    {"fontb", {MONO, {{8, 8, 96, 16}}}},
    {"fonts", {MONO, {{8, 8, 72, 16}}}},
    {"house", {FULL, {{32, 32, 1, 1}}}},
    {"hrobo", {BANK, {{16, 16, 120, 8}}}},
    {"keys", {FULL, {{8, 8, 17, 17}}}},
    {"kong", {BANK, {{16, 16, 4, 4}}}},
    {"load", {FULL, {{32, 8, 2, 1}}}},
    {"over", {FULL, {{16, 16, 2, 2}}}},
    {"piano", {FULL, {{256, 64, 1, 1}}}},
    {"pkeys", {FULL, {{8, 16, 8, 8}}}},
    {"sky", {BANK, {{16, 16, 8, 8}}}},
    {"sun", {FULL, {{24, 16, 1, 1}}}},
    {"switch", {BANK, {{8, 8, 2, 2}}}},
    {"tplate", {FULL, {{256, 8, 1, 1}}}},
    {"vrobo", {BANK, {{16, 16, 28, 4}}}},
    {"pobby", {FULL, {{16, 16, 16, 8}}}},
    {"win", {FULL, {{16, 16, 19, 10}}}},
};

const int GAP = 9;   // grey lines between frames

}  // namespace

bool layout_gfx(const std::string &base, const Bytes &data, int bank, Bytes &out, int &w, int &h) {
    if (base == "palmain") {
        // 16 x 16 swatches of 8 x 8, group by row.
        w = h = 16 * 9 + 1;
        out.assign(static_cast<size_t>(w * h), 0);
        for (int e = 0; e < 256; ++e)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) out[static_cast<size_t>((1 + (e / 16) * 9 + y) * w + 1 + (e % 16) * 9 + x)] =
                    static_cast<uint8_t>(e);
        return true;
    }
    auto it = layouts.find(base);
    if (it == layouts.end()) return false;
    const Layout &l = it->second;
    w = 1;
    h = 1;
    for (const Segment &s : l.segs) {
        // Rounded up so that a part-filled row gets its space: 104 frames in 16 columns take 7
        // rows.
        int rows = (s.count + s.cols - 1) / s.cols;
        // Each frame brings one grid line and the leading 1 is the outer edge: 7 columns of 16
        // pixels give 1 + 7 * 17 = 120.
        w = std::max(w, 1 + s.cols * (s.w + 1));
        h += rows * (s.h + 1);
    }
    out.assign(static_cast<size_t>(w * h), GAP);
    // src runs on through frames and segments, as the data has no headers or padding between them.
    size_t src = 0;
    int top = 1;
    for (const Segment &s : l.segs) {
        for (int f = 0; f < s.count; ++f) {
            int fx = 1 + (f % s.cols) * (s.w + 1), fy = top + (f / s.cols) * (s.h + 1);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x, ++src) {
                    // Data shorter than the layout is filled up with 0, and surplus bytes are
                    // ignored.
                    int p = src < data.size() ? data[src] : 0;
                    // 0 stays 0 in every bank; with bank 3 a 5 becomes 53.
                    if (l.look == BANK && p) p = (p + 16 * bank) & 0xFF;
                    if (l.look == MONO) p = p >= 2 ? 15 : p == 1 ? (base == "fant" ? 11 : 15) : 0;
                    out[static_cast<size_t>((fy + y) * w + fx + x)] = static_cast<uint8_t>(p);
                }
        }
        top += (s.count + s.cols - 1) / s.cols * (s.h + 1);
    }
    return true;
}

}  // namespace assetc
