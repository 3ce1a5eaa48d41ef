// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-render end to end: the picture it writes is the game's own drawing
// of the cavern, magnified, in the real palette.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include "data/gfx.h"
#include "data/levels.h"
#include "first_frame.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "png_read.h"
#include "support/fixture.h"

namespace {

// The tool is built beside the test binary; CTest also names the build dir.
std::string tool_path() {
    // The variable is tried first; without it the path comes from the running test's own location.
    if (const char *b = std::getenv("GROTTAN_BUILD_DIR")) return std::string(b) + "/grottan-render";
    char buf[4096];
    // readlink() adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // An empty path fails the X_OK check that opens each test, so the test is skipped, not failed.
    if (n <= 0) return "";
    std::string self(buf, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/')) + "/grottan-render";
}

// Gives the tool's exit status, or -1 if the shell did not end normally. An exit code of -1 in the
// tool would show up here as 255.
int run(const std::string &args) {
    std::string cmd = tool_path() + " " + args + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Art with something in every array the first frame uses.
void fixture_art() {
    // Fills each array with values 0 to 10: byte 1 gets 13 % 11 = 2, byte 64 gets (832 + 1) % 11 =
    // 8. The i / 64 term shifts the pattern every 64 bytes. PALmain is left alone because the
    // expected colours are computed from it.
    for (const GfxFile &f : gfx_files)
        if (f.data != PALmain)
            for (long i = 0; i < f.size; ++i) f.data[i] = static_cast<u8>((i * 13 + i / 64) % 11);
    fx_plain_cavern(3);
}

}  // namespace

TEST(RenderTool, PictureIsTheFirstFrameMagnifiedInThePalette) {
    if (access(tool_path().c_str(), X_OK) != 0) GTEST_SKIP() << "grottan-render not built";
    fx_reset();
    fixture_art();
    // The tool is a separate process and cannot see the arrays filled above, only what this
    // directory holds.
    std::string dir = fx_data_dir();

    rf_open_display();
    rf_draw_cavern(3);
    // One palette index a pixel, 320 to a row.
    std::vector<u8> frame(hl_framebuffer(), hl_framebuffer() + 320 * 240);
    std::set<u8> colours(frame.begin(), frame.end());
    ASSERT_GT(colours.size(), 8u);  // a picture worth comparing

    std::string png = dir + "/c3.png";
    ASSERT_EQ(run("--data " + dir + " --cavern 3 --scale 2 -o " + png), 0);
    int w = 0, h = 0;
    std::vector<u8> rgb;
    ASSERT_TRUE(read_png_rgb(png.c_str(), &w, &h, &rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                // Each source pixel covers a 2 x 2 block: output pixel (5, 3) comes from index 1 *
                // 320 + 2 = 322. Palette components are stretched from 0-63 to 0-255 by integer
                // division, so 63 gives 255 and 32 gives 129.
                int want = PALmain[frame[(y / 2) * 320 + x / 2] * 3 + k] * 255 / 63;
                ASSERT_EQ(rgb[(y * w + x) * 3 + k], want) << "at " << x << "," << y;
            }
}

TEST(RenderTool, AllCavernsAndBadArguments) {
    if (access(tool_path().c_str(), X_OK) != 0) GTEST_SKIP() << "grottan-render not built";
    fx_reset();
    fixture_art();
    std::string dir = fx_data_dir();
    ASSERT_EQ(run("--data " + dir + " --all -o " + dir + "/all"), 0);
    // The lowest and highest cavern numbers; 20 is refused below. Names have two digits, so 0 is
    // read from cavern00.png.
    for (int n : {0, 19}) {
        int w = 0, h = 0;
        std::vector<u8> rgb;
        std::string p = dir + "/all/cavern" + (n < 10 ? "0" : "") + std::to_string(n) + ".png";
        EXPECT_TRUE(read_png_rgb(p.c_str(), &w, &h, &rgb)) << p;
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
    }
    struct Case { std::string args; int status; };
    const Case cases[] = {
        {"--data " + dir + " --cavern 20 -o " + dir + "/x.png", 2},
        {"--data " + dir + " --scale 0 -o " + dir + "/x.png", 2},
        {"--data " + dir + " --cavern 1", 2},                       // no output
        {"--data " + dir + " --file nowhere.lev -o " + dir + "/x.png", 1},
        {"--data " + dir + "/gfxdata -o " + dir + "/x.png", 255},   // no graphics there
    };
    for (const Case &c : cases) EXPECT_EQ(run(c.args), c.status) << c.args;
    // Four of the cases name x.png as output, and none of them may leave a file there.
    EXPECT_NE(access((dir + "/x.png").c_str(), F_OK), 0);
}
