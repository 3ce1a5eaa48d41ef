// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_write.h"
#include <png.h>
#include <cstdio>
#include <vector>

// Stores the pixels as palette indices and puts the colours in the file's own palette chunk, so no
// pixel is converted. Any failure, whether at opening or inside libpng, is reported on standard
// error before false is returned.
bool png_write_indexed(const std::string &path, const u8 *pixels, int width, int height, const u8 *pal) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        std::fprintf(stderr, "%s: cannot write the picture\n", path.c_str());
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        // Palette components run 0..63; PNG wants 0..255.
        colours[i].red = static_cast<png_byte>((pal[3 * i] & 63) * 255 / 63);
        // The mask keeps the six low bits and the integer division rounds down: 21 becomes 85 and
        // 63 becomes 255.
        colours[i].green = static_cast<png_byte>((pal[3 * i + 1] & 63) * 255 / 63);
        colours[i].blue = static_cast<png_byte>((pal[3 * i + 2] & 63) * 255 / 63);
    }
    // The palette has to be set before png_write_info, which writes the chunks that come ahead of
    // the image data.
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width));
    // Flushes the compressed data and writes the closing chunk; the file is incomplete without it.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}
