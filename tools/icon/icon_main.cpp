// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the desktop icons from the game's own artwork: the miner standing
// (frame 2 of gfxdata/pobby) in the main palette, magnified by whole factors
// to each size asked for (a multiple of 16), transparent around him; and the
// window's icon as XPM source for the program.
//   grottan-icon DATA_DIR OUT_DIR SIZE... [--xpm FILE.c SIZE]
#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
bool read_file(const std::string &path, std::vector<unsigned char> &out, size_t size) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.assign(size, 0);
    size_t got = std::fread(out.data(), 1, size, f);
    std::fclose(f);
    return got == size;
}

bool write_rgba(const std::string &path, const std::vector<unsigned char> &rgba, int side) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * side * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}
}  // namespace

// The miner as XPM (one character a colour, '.' transparent), which the
// graphics library makes the window's icon.
bool write_xpm(const std::string &path, const unsigned char *frame, const std::vector<unsigned char> &pal,
               int scale) {
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const char codes[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int code_of[256];
    int used = 0;
    for (int &c : code_of) c = -1;
    for (int i = 0; i < 256; ++i)
        if (frame[i] && code_of[frame[i]] < 0 && used < static_cast<int>(sizeof codes) - 1) code_of[frame[i]] = used++;
    const int side = 16 * scale;
    std::fprintf(f, "/* Made by grottan-icon from the miner and the palette; do not edit. */\n");
    std::fprintf(f, "static const char *grottan_icon_rows[] = {\n\"%d %d %d 1\",\n\". c None\",\n", side, side, used + 1);
    for (int p = 0; p < 256; ++p)
        if (code_of[p] >= 0)
            std::fprintf(f, "\"%c c #%02X%02X%02X\",\n", codes[code_of[p]], pal[3 * p] * 255 / 63,
                         pal[3 * p + 1] * 255 / 63, pal[3 * p + 2] * 255 / 63);
    for (int y = 0; y < side; ++y) {
        std::fputc('"', f);
        for (int x = 0; x < side; ++x) {
            const unsigned char p = frame[(y / scale) * 16 + x / scale];
            std::fputc(p && code_of[p] >= 0 ? codes[code_of[p]] : '.', f);
        }
        std::fputs(y + 1 < side ? "\",\n" : "\"};\n", f);
    }
    std::fprintf(f, "const char **grottan_window_icon = grottan_icon_rows;\n");
    return std::fclose(f) == 0;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR SIZE... [--xpm FILE.c SIZE]\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    std::vector<int> sizes;
    std::string xpm_path;
    int xpm_size = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--xpm" && i + 2 < argc) {
            xpm_path = argv[i + 1];
            xpm_size = std::atoi(argv[i + 2]);
            i += 2;
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    for (int s : sizes)
        if (s < 16 || s % 16) {
            std::fprintf(stderr, "grottan-icon: %d is not a multiple of 16\n", s);
            return 2;
        }
    if (!xpm_path.empty() && (xpm_size < 16 || xpm_size % 16)) {
        std::fprintf(stderr, "grottan-icon: %d is not a multiple of 16\n", xpm_size);
        return 2;
    }
    std::vector<unsigned char> pobby, pal;
    if (!read_file(data + "/gfxdata/pobby", pobby, 4096) || !read_file(data + "/gfxdata/palmain", pal, 768)) {
        std::fprintf(stderr, "grottan-icon: cannot read the miner or the palette under %s\n", data.c_str());
        return 1;
    }
    const unsigned char *frame = pobby.data() + 2 * 256;   // standing, facing right
    for (int side : sizes) {
        const int scale = side / 16;
        std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const unsigned char p = frame[(y / scale) * 16 + x / scale];
                if (!p) continue;   // transparent around the miner
                unsigned char *d = &rgba[(static_cast<size_t>(y) * side + x) * 4];
                for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(pal[3 * p + c] * 255 / 63);
                d[3] = 255;
            }
        const std::string path = out + "/grottan-" + std::to_string(side) + ".png";
        if (!write_rgba(path, rgba, side)) {
            std::fprintf(stderr, "grottan-icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!xpm_path.empty() && !write_xpm(xpm_path, frame, pal, xpm_size / 16)) {
        std::fprintf(stderr, "grottan-icon: cannot write %s\n", xpm_path.c_str());
        return 1;
    }
    return 0;
}
