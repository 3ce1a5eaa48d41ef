// SPDX-License-Identifier: GPL-3.0-or-later
// The built colours where they meet, with the game's own graphics, palette
// and caverns: the name plate and the AIR label through the death's and the
// ending's fades, the solar beam against every cavern's border, and the
// title's border against its picture.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "guardians/guardians.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "render/render.h"
#include "support/fixture.h"

namespace {

std::string build_dir() {
    const char *b = std::getenv("GROTTAN_BUILD_DIR");
    return b ? b : ".";
}

// Everything as the game loads it: the graphics, the palette, the caverns.
void load_built_data() {
    fx_reset();
    for (const GfxFile &f : gfx_files) loadfile((build_dir() + "/" + f.path).c_str(), f.data, f.size);
    std::ifstream in(build_dir() + "/set0.lev", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string lev = ss.str();
    ASSERT_EQ(lev.size(), 14920u);
    loadgame_bytes(reinterpret_cast<const u8 *>(lev.data()), static_cast<long>(lev.size()));
}

struct Rgb { int r, g, b; };
Rgb colour(const u8 *pal, int e) { return {pal[3 * e], pal[3 * e + 1], pal[3 * e + 2]}; }
int brightest(Rgb c) { return std::max({c.r, c.g, c.b}); }
int lum(Rgb c) { return 3 * c.r + 6 * c.g + c.b; }   // 630 is white

// A letter's surroundings: the paper it is printed on and the shade that
// FontPrint2 puts round it on that paper.
using PaperShade = std::pair<u8, u8>;

// Prints with FontPrint2 over a strip already on screen, then finds every
// pixel the shade changed. Letters are colour 0 wherever they fall.
void shades_in_strip(int y0, const u8 *strip, std::set<PaperShade> &out, int &letters) {
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 256; ++x) {
            const u8 under = strip[r * 256 + x], now = static_cast<u8>(gr_gfx_getpixel(x, y0 + r));
            if (now == 0 && under != 0) ++letters;
            else if (now != under) out.insert({under, now});
        }
}

// The palettes the screen passes through in a fade, in order.
std::vector<std::vector<u8>> death_fade() {
    std::memcpy(PALfade, PALmain, 768);
    GAMEm = 2; DEATHm = 0; DEATHc = 0; LIVES = 3;
    std::vector<std::vector<u8>> steps;
    while (DEATHm == 0) {
        Killed();
        if (DEATHm == 0) steps.emplace_back(hl_palette(), hl_palette() + 768);
    }
    return steps;
}

std::vector<std::vector<u8>> ending_fade() {
    std::memcpy(PALfade, PALmain, 768);
    LASTm = 1; LASTp = 0; LASTc = 0; SUNm = 0; SUNy = 32; SUNh = 16;
    std::vector<std::vector<u8>> steps;
    while (LASTm == 1) {
        LastFade();
        if (steps.empty() || std::memcmp(steps.back().data(), hl_palette(), 768) != 0)
            steps.emplace_back(hl_palette(), hl_palette() + 768);
    }
    return steps;
}

}  // namespace

// Each fade takes one level off every colour component per step, so a colour
// lasts as many steps as its brightest component. The shade round a letter is
// three levels up from its paper; where its brightest component is the higher
// one, the paper goes black first and the letters (black) vanish into it while
// their shade still glows: "AIR" is left as outlines that read like "ADDR".
TEST(Colours, NamePlateAndAirLabelStayWholeThroughTheFades) {
    load_built_data();
    struct Text { std::string what; std::set<PaperShade> shades; int letters = 0; };
    std::vector<Text> texts;
    for (int cave = 0; cave < NUM_CAVERNS; ++cave) {
        LEVEL = static_cast<u8>(cave);
        CopyLevelInfo();
        DrawTPlate();
        Text t{"the name plate of cavern " + std::to_string(cave), {}, 0};
        shades_in_strip(128, GFXtplate, t.shades, t.letters);
        texts.push_back(t);
    }
    DrawAirBG();
    Text air{"the AIR label", {}, 0};
    shades_in_strip(136, GFXair, air.shades, air.letters);
    texts.push_back(air);

    struct Fade { const char *what; std::vector<std::vector<u8>> steps; size_t at_least; bool to_black; };
    const Fade fades[] = {
        {"the death's fade", death_fade(), 7, false},   // 56 levels: not quite black
        {"the ending's fade", ending_fade(), 60, true},
    };
    for (const Fade &f : fades) {
        SCOPED_TRACE(f.what);
        ASSERT_GE(f.steps.size(), f.at_least);
        for (const Text &t : texts) {
            SCOPED_TRACE(t.what);
            ASSERT_GT(t.letters, 0);
            ASSERT_FALSE(t.shades.empty());
            for (size_t k = 0; k < f.steps.size(); ++k)
                for (const PaperShade &ps : t.shades) {
                    const Rgb paper = colour(f.steps[k].data(), ps.first);
                    const Rgb shade = colour(f.steps[k].data(), ps.second);
                    if (brightest(shade) > 0) {
                        ASSERT_GT(brightest(paper), 0)
                            << "step " << k + 1 << ": paper " << int(ps.first) << " is black while shade "
                            << int(ps.second) << " still shows";
                    }
                    ASSERT_GE(lum(shade), lum(paper))
                        << "step " << k + 1 << ": shade " << int(ps.second) << " went darker than paper "
                        << int(ps.first);
                }
        }
        // The ending's fade ends in black: nothing of the texts is left.
        if (f.to_black) {
            for (const Text &t : texts)
                for (const PaperShade &ps : t.shades)
                    EXPECT_EQ(brightest(colour(f.steps.back().data(), ps.first)), 0) << t.what;
        }
    }
}

// The beam lights the cells it crosses: empty ones take its light, guardians
// keep their shading in its colours. It must read as light, not as a pipe in
// a cavern's border colour.
TEST(Colours, SolarBeamIsBrightAndUnlikeEveryBorder) {
    load_built_data();
    LEVEL = 18;
    CopyLevelInfo();
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) gr_gfx_putpixel(8 * 23 + x, r, cBGpaper);
    DrawSPGBlock(23, 0);
    const int light_entry = gr_gfx_getpixel(8 * 23, 0);
    const Rgb light = colour(PALmain, light_entry);
    const Rgb paper = colour(PALmain, cBGpaper);
    EXPECT_GE(lum(light), 540) << "the beam's light, entry " << light_entry;
    EXPECT_GE(lum(light) - lum(paper), 400) << "against the cavern's paper";

    // Brighter than any cavern's border by at least two fifths of white.
    for (int cave = 0; cave < NUM_CAVERNS; ++cave) {
        const Rgb border = colour(PALmain, BORDER[cave]);
        EXPECT_GE(lum(light) - lum(border), 252) << "cavern " << cave << ", border " << int(BORDER[cave]);
    }

    // A guardian in the beam keeps its shape: every level it is drawn with
    // (5 and up) shows in a colour of its own against the light.
    for (int level = 5; level < 16; ++level) {
        const u8 guardian = static_cast<u8>(8 * 16 + level);   // any colour group
        gr_gfx_putpixel(8 * 23, 0, guardian);
        DrawSPGBlock(23, 0);
        const Rgb in_beam = colour(PALmain, gr_gfx_getpixel(8 * 23, 0));
        const int apart = std::max({std::abs(in_beam.r - light.r), std::abs(in_beam.g - light.g),
                                    std::abs(in_beam.b - light.b)});
        EXPECT_GE(apart, 8) << "a guardian's level " << level;
    }
}

// The title's dusk picture runs out into its border: the border is the deep
// blue of the top of its sky.
TEST(Colours, TitleBorderIsTheTopOfTheSky) {
    load_built_data();
    int sky = 0;
    for (int x = 0; x < 256; ++x) sky += GFXfinal[x] == TITLE_BORDER;
    EXPECT_GE(sky, 128) << "the top row of the picture";
    EXPECT_LE(lum(colour(PALmain, TITLE_BORDER)), 120) << "a dark frame";
}
