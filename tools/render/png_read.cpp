// SPDX-License-Identifier: GPL-3.0-or-later
// PNG input through libpng (8-bit RGB only: what write_png produces).
#include "png_read.h"
#include <png.h>
#include <cstdio>

// Opens the file, has libpng read the header and, for 8-bit RGB alone, decodes the rows top to
// bottom into one packed buffer. A libpng error jumps back to the setjmp test and skips the block,
// so ok stays false and the clean-up at the end serves success and failure alike.
bool read_png_rgb(const char *path, int *w, int *h, std::vector<u8> *rgb) {
    FILE *fp = std::fopen(path, "rb");
    if (!fp) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, fp);
        png_read_info(png, info);
        if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
            *w = static_cast<int>(png_get_image_width(png, info));
            *h = static_cast<int>(png_get_image_height(png, info));
            // Rows follow each other without padding: 320 by 240 takes 230400 bytes, and row 2
            // starts at byte 1920.
            rgb->assign(static_cast<size_t>(*w) * *h * 3, 0);
            for (int y = 0; y < *h; ++y) png_read_row(png, &(*rgb)[static_cast<size_t>(y) * *w * 3], nullptr);
            png_read_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    return ok;
}
