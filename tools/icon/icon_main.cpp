// Draws the desktop icons from the game's own artwork: the miner standing
// (frame 2 of gfxdata/pobby) in the main palette, magnified to 16, 32, 48
// and 64 pixels, transparent around him.
//   grottan-icon DATA_DIR OUT_DIR
#include <png.h>
#include <cstdio>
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

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    std::vector<unsigned char> pobby, pal;
    if (!read_file(data + "/gfxdata/pobby", pobby, 4096) || !read_file(data + "/gfxdata/palmain", pal, 768)) {
        std::fprintf(stderr, "grottan-icon: cannot read the miner or the palette under %s\n", data.c_str());
        return 1;
    }
    const unsigned char *frame = pobby.data() + 2 * 256;   // standing, facing right
    for (int scale = 1; scale <= 4; ++scale) {
        const int side = 16 * scale;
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
    return 0;
}
