// SPDX-License-Identifier: GPL-3.0-or-later
// PNG output through libpng: the palette's 0..63 components become 0..255.
#include "png_write.h"
#include <png.h>
#include <cstdio>
#include <vector>

// Turns each palette index into three RGB bytes, repeats them across one scaled row and hands that
// row to libpng several times for the vertical scaling. One row buffer serves the whole picture.
bool write_png(const char *path, const u8 *pixels, int w, int h, const u8 *pal, int scale) {
    FILE *fp = std::fopen(path, "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    const int W = w * scale, H = h * scale;
    std::vector<png_byte> row(static_cast<size_t>(W) * 3);
    // The row buffer is built before this point, so an error jump does not cross its construction
    // and the return here frees it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const u8 *rgb = &pal[pixels[y * w + x] * 3];
            // With scale 3, source pixel 2 fills output columns 6, 7 and 8; a component of 32
            // becomes 129.
            for (int s = 0; s < scale; ++s)
                for (int k = 0; k < 3; ++k) row[(x * scale + s) * 3 + k] = static_cast<png_byte>((rgb[k] & 63) * 255 / 63);
        }
        for (int s = 0; s < scale; ++s) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}
