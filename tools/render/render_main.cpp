// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-render: pictures of caverns for level designers and for review.
//   grottan-render [--data DIR] [--file set0.lev] [--cavern N|--all]
//                  [--scale N] -o out.png|outdir
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "first_frame.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "png_write.h"

// Checks the command line, loads the graphics and level tables, then draws one cavern or all
// twenty and writes each as a PNG. The loading comes before any drawing, and the headless display
// is opened once and used for every cavern. Wrong usage ends with status 2, a level set or picture
// that fails with status 1.
static const char USAGE[] =
    "usage: grottan-render [--data DIR] [--file set0.lev] [--cavern N|--all] [--scale N] -o out.png|outdir\n"
    "  --data DIR    directory holding gfxdata/ and the level set (default: this program's directory)\n"
    "  --file NAME   level-set file: a bare name is looked up in the data directory (default set0.lev)\n"
    "  --cavern N    cavern 0 to 19 (default 0); --all draws every cavern into outdir\n"
    "  --scale N     magnify each pixel N times (1 to 8, default 1)\n";

static std::string exe_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink adds no terminating zero; the size passed above is one short of the buffer to leave
    // room for it.
    buf[n] = 0;
    // Cutting at the last slash turns "/opt/g/grottan-render" into "/opt/g".
    char *slash = std::strrchr(buf, '/');
    if (slash) *slash = 0;
    return buf;
}

static bool to_int(const char *s, int lo, int hi, int *out) {
    char *end = nullptr;
    long v = std::strtol(s, &end, 10);
    // The whole string must be a number: "12x" stops at the x, and an empty string is caught by
    // its first character. An overflowing value is clamped by strtol and falls outside the range.
    // On failure *out keeps its old value.
    if (!*s || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

static int fail(const char *msg, const char *arg) {
    std::fprintf(stderr, "grottan-render: %s%s\n%s", msg, arg, USAGE);
    return 2;
}

int main(int argc, char **argv) {
    std::string data = exe_dir(), file = "set0.lev", out;
    int cavern = 0, scale = 1;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but stands last matches no branch with has_value and ends
        // in the final else as incomplete.
        bool has_value = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--all") {
            all = true;
        } else if (a == "--data" && has_value) {
            data = argv[++i];
        } else if (a == "--file" && has_value) {
            file = argv[++i];
        } else if (a == "-o" && has_value) {
            out = argv[++i];
        } else if (a == "--cavern" && has_value) {
            // The ++i has already moved to the value, so the message shows the value and not the
            // option's name.
            if (!to_int(argv[++i], 0, 19, &cavern)) return fail("cavern must be 0 to 19: ", argv[i]);
        } else if (a == "--scale" && has_value) {
            if (!to_int(argv[++i], 1, 8, &scale)) return fail("scale must be 1 to 8: ", argv[i]);
        } else {
            return fail("unknown or incomplete option: ", argv[i]);
        }
    }
    if (out.empty()) return fail("no output given (-o)", "");

    // A bare name lives in the data directory, as the game finds it beside
    // itself; anything with a slash is a path of its own.
    std::string level_path = file.find('/') == std::string::npos ? data + "/" + file : file;
    rf_load_graphics(data.c_str());
    if (!rf_load_levels(level_path.c_str())) {
        std::fprintf(stderr, "Could not load %s\n", level_path.c_str());
        return 1;
    }
    // The result is not tested; a directory that cannot be used shows up when the first picture is
    // written.
    if (all) mkdir(out.c_str(), 0755);  // it may exist already

    rf_open_display();
    int first = all ? 0 : cavern, last = all ? 19 : cavern;
    for (int n = first; n <= last; ++n) {
        rf_draw_cavern(n);
        char name[32];
        std::snprintf(name, sizeof name, "cavern%02d.png", n);
        std::string path = all ? out + "/" + name : out;
        // The bitmap is fetched after each drawing and written before the next cavern is drawn.
        if (!write_png(path.c_str(), hl_framebuffer(), hl_width(), hl_height(), PALmain, scale)) {
            std::fprintf(stderr, "grottan-render: cannot write %s\n", path.c_str());
            return 1;
        }
        // Printed only once the file is closed, so standard output lists finished pictures.
        std::printf("%s\n", path.c_str());
    }
    gr_gfx_shutdown();
    return 0;
}
