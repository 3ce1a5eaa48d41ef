// SPDX-License-Identifier: GPL-3.0-or-later
// The music and effects volumes: their keys and limits, what the sound
// library is given, their file, and the small display of them.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/volume.h"
#include "support/fixture.h"

namespace {

// The list is the whole keyboard for one sample: every other key from 1 up is released first, so a
// key left over from an earlier call can't linger. An empty list is a sample with nothing held.
void Sample(const std::vector<int> &keys) {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
    gr_keyb_update();
}

// A file that can't be opened gives an empty string, which the comparison with the expected text
// then shows as a mismatch.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream closes on return, so the text is on hand for a
// vol_load straight after. It makes no directories.
void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream out(path);
    out << text;
}

}  // namespace

TEST(Volume, KeysStepOncePerPressWithinZeroToTen) {
    struct Case {
        const char *name;
        int key;
        int start_music, start_effects;
        int presses;
        int music, effects;
    } cases[] = {
        {"F5 lowers the music", GRK_F5, 10, 10, 3, 7, 10},
        {"F6 raises the music", GRK_F6, 4, 10, 2, 6, 10},
        {"F7 lowers the effects", GRK_F7, 10, 10, 1, 10, 9},
        {"F8 raises the effects", GRK_F8, 10, 2, 5, 10, 7},
        {"music stops at 0", GRK_F5, 2, 10, 5, 0, 10},
        {"music stops at 10", GRK_F6, 9, 10, 4, 10, 10},
        {"effects stop at 0", GRK_F7, 10, 1, 3, 10, 0},
        {"effects stop at 10", GRK_F8, 10, 10, 2, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets come before the starting levels are set, as vol_reset would overwrite them.
        fx_reset();
        vol_reset();
        vol_music = c.start_music;
        vol_effects = c.start_effects;
        // Taken after the levels are assigned, so the difference below counts just what the key
        // presses do.
        const u32 gen = vol_generation();
        // One round is one press: three samples with the key down, Alt joining in the third, then
        // a release. Without the release the next round would be the same press still held, and
        // would not step.
        for (int i = 0; i < c.presses; ++i) {
            Sample({c.key});   // held over several samples: one step
            Sample({c.key});
            Sample({c.key, GRK_ALT});
            Sample({});
        }
        EXPECT_EQ(vol_music, c.music);
        EXPECT_EQ(vol_effects, c.effects);
        // Only presses that move a level count as changes. For "music stops at 0" five presses
        // take 2 to 0, so changed is -2 and the generation must rise by 2, not 5. Each case moves
        // one volume at most, so the two differences can't cancel out.
        const int changed = (c.music - c.start_music) + (c.effects - c.start_effects);
        EXPECT_EQ(vol_generation() - gen, static_cast<u32>(changed < 0 ? -changed : changed));
    }
}

TEST(Volume, StepsReportWhetherTheyChangedAnything) {
    vol_reset();
    EXPECT_FALSE(vol_step_music(+1));
    EXPECT_TRUE(vol_step_music(-3));
    EXPECT_EQ(vol_music, 7);
    // A step past the limit is cut to it and still counts as one change. With the music step that
    // makes the 2 expected below; the two refused steps add nothing.
    EXPECT_TRUE(vol_step_effects(-25));
    EXPECT_EQ(vol_effects, 0);
    EXPECT_FALSE(vol_step_effects(-1));
    EXPECT_EQ(vol_generation(), 2u);
}

TEST(Volume, LevelsGivenToTheSoundLibrary) {
    // Levels 0 to 10 spread over 0 to 255, rounded down: 1 gives 25 (from 25.5) and 5 gives 127
    // (from 127.5).
    const struct {
        int level, effects, music, music_muted;
    } cases[] = {{0, 0, 0, 0}, {1, 25, 25, 0}, {5, 127, 127, 0}, {10, 255, 255, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        vol_music = vol_effects = c.level;
        EXPECT_EQ(vol_effects_level(), c.effects);
        EXPECT_EQ(vol_music_level(false), c.music);
        EXPECT_EQ(vol_music_level(true), c.music_muted);   // mute still silences
    }
    // The volumes are globals, so tests that alter them put them back for whatever runs next.
    vol_reset();
}

TEST(VolumeFile, RoundTripInReadableText) {
    // None of these directories exist beforehand, so the first save has to make the whole chain.
    const std::string dir = fx_data_dir() + "/not/yet/made";
    const std::string path = dir + "/gr-volume.cfg";
    vol_reset();
    vol_music = 7;
    vol_effects = 3;
    ASSERT_TRUE(vol_save(path));
    EXPECT_EQ(ReadFile(path), "music 7\neffects 3\n");
    // Without this reset the loaded values would match even if vol_load read nothing.
    vol_reset();
    ASSERT_TRUE(vol_load(path));
    EXPECT_EQ(vol_music, 7);
    EXPECT_EQ(vol_effects, 3);
    vol_music = 0;
    vol_effects = 10;
    ASSERT_TRUE(vol_save(path));   // over the old one
    vol_reset();
    vol_load(path);
    EXPECT_EQ(vol_music, 0);
    EXPECT_EQ(vol_effects, 10);
    std::FILE *tmp = std::fopen((path + ".tmp").c_str(), "r");
    EXPECT_EQ(tmp, nullptr);   // no temporary file left behind
    if (tmp) std::fclose(tmp);
    vol_reset();
}

TEST(VolumeFile, LinesItCannotUseLeaveTheVolumeAsItIs) {
    const std::string path = fx_data_dir() + "/gr-volume.cfg";
    // Each line is judged by itself: a bad one doesn't spoil its neighbour, and extra spaces or a
    // carriage return do no harm.
    const struct {
        const char *text;
        int music, effects;
    } cases[] = {
        {"music 4\neffects 6\n", 4, 6},
        {"effects 6", 8, 6},                  // no music line, no line end
        {"music 11\neffects -1\n", 8, 8},     // out of range
        {"music 4 5\neffects x\n", 8, 8},     // not one number
        {"volume 2\nMUSIC 3\n", 8, 8},        // unknown words
        {"  music   2  \r\n# effects 1\n", 2, 8},
        {"", 8, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(path, c.text);
        // No usable line in the table says 8, so an 8 afterwards means that volume was left alone.
        vol_music = vol_effects = 8;
        // Loading succeeds even when the file is empty or holds no usable line; the missing file
        // below is what gives false.
        EXPECT_TRUE(vol_load(path));
        EXPECT_EQ(vol_music, c.music);
        EXPECT_EQ(vol_effects, c.effects);
    }
    vol_music = vol_effects = 8;
    EXPECT_FALSE(vol_load(path + ".none"));
    EXPECT_EQ(vol_music, 8);
    vol_reset();
}

TEST(VolumeFile, AnUnwritableDirectoryFailsQuietly) {
    vol_reset();
    // Directories can't be created under /proc, not even by root, so this fails whichever user
    // runs the tests.
    EXPECT_FALSE(vol_save("/proc/grottan/gr-volume.cfg"));
}

TEST(VolumeDisplay, TenCellsARowFilledUpToTheLevel) {
    // Three different values, so each pixel tells whether it is ink, paper or untouched
    // background.
    const u8 INK = 200, PAPER = 3, BACK = 77;
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        vol_music = 3;
        vol_effects = 10;
        const int w = vol_overlay_width(scale), h = vol_overlay_height(scale);
        // Leaves a margin of 10 pixels on every side of the display, where stray painting would
        // show.
        const int W = w + 20, H = h + 20;
        std::vector<u8> pic(static_cast<size_t>(W) * H, BACK);
        vol_overlay_paint(pic.data(), W, W, H, 10, 10, scale, INK, PAPER);
        // At scale 2, unit (9, 2) is the pixel at column 10 + 18 = 28 and row 10 + 4 = 14.
        auto at = [&](int ux, int uy) {   // the pixel of a unit of the display
            return pic[static_cast<size_t>(10 + uy * scale) * W + 10 + ux * scale];
        };
        // Cell i of row r has its top-left unit at (9 + 6 i, 2 + 7 r) and
        // its centre two units in; a glyph names each row at (2, 2 + 7 r).
        for (int i = 0; i < 10; ++i) {
            // The edge is inked whether or not the cell is filled; the centre is what shows the
            // level. With music at 3, cells 0 to 2 have an ink centre and 3 to 9 a paper one.
            EXPECT_EQ(at(9 + 6 * i, 2), INK) << "music cell edge " << i;
            EXPECT_EQ(at(11 + 6 * i, 4), i < 3 ? INK : PAPER) << "music cell " << i;
            EXPECT_EQ(at(11 + 6 * i, 11), INK) << "effects cell " << i;
            EXPECT_EQ(at(14 + 6 * i, 4), PAPER) << "gap after cell " << i;
        }
        EXPECT_EQ(at(4, 2), INK);     // the note's stem
        EXPECT_EQ(at(2, 2), PAPER);
        EXPECT_EQ(at(2, 11), INK);    // the loudspeaker's back
        EXPECT_EQ(at(0, 0), PAPER);
        EXPECT_EQ(at(w / scale - 1, h / scale - 1), PAPER);
        // Only the display's rectangle was painted.
        int painted = 0;
        // Paper counts as painted too, so the total equals w * h only if the display covers its
        // rectangle completely and nothing beyond it.
        for (u8 v : pic) painted += v != BACK;
        EXPECT_EQ(painted, w * h);
    }
    vol_reset();
}

TEST(VolumeDisplay, IsClippedToThePicture) {
    const int W = 40, H = 12;
    // Over the top left corner, over the bottom right corner, wholly above the picture, and wholly
    // to the right of it.
    const struct {
        int x, y;
    } places[] = {{-30, -5}, {30, 8}, {-100, -100}, {500, 0}};
    for (const auto &p : places) {
        SCOPED_TRACE(p.x);
        // Guard bytes on both sides catch a write outside the picture.
        std::vector<u8> buf(static_cast<size_t>(W) * H + 2 * 64, 9);
        // The picture starts 64 bytes into the buffer. Ink 1 and paper 2 both differ from the
        // guard value 9, so either one shows up in a guard.
        vol_overlay_paint(buf.data() + 64, W, W, H, p.x, p.y, 2, 1, 2);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(buf[i], 9);
            EXPECT_EQ(buf[buf.size() - 1 - i], 9);
        }
    }
}

TEST(VolumeDisplay, UsesThePalettesBrightestAndDarkestEntries) {
    u8 pal[768];
    // Three bytes an entry, all mid grey at first. Entry 17 is then raised in all three, while 200
    // and 201 are lowered in the middle one alone, so darkness has to be judged over the whole
    // entry.
    for (int i = 0; i < 768; ++i) pal[i] = 30;
    pal[3 * 17] = pal[3 * 17 + 1] = pal[3 * 17 + 2] = 63;
    pal[3 * 200 + 1] = 2;
    pal[3 * 201 + 1] = 2;   // as dark: the lower index counts
    // Neither expected answer is 0, so a result that was never written fails.
    u8 hi = 0, lo = 0;
    vol_overlay_colours(pal, &hi, &lo);
    EXPECT_EQ(hi, 17);
    EXPECT_EQ(lo, 200);
}
