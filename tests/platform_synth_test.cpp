// SPDX-License-Identifier: GPL-3.0-or-later
// The tune's synthesiser and the cut-down SoundFont, offline: every part of
// the game's tune sounds in both of Debian's General MIDI sets, the cut keeps
// only what the notes reach, and the synthesiser follows the music clock's
// starts and stops.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "platform/music.h"
#include "platform/soundfont.h"
#include "platform/synth.h"
#include "support/tune.h"

namespace {

const int RATE = 22050;
const char *const FONTS[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};

bool have(const char *path) {
    std::FILE *f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

std::string game_tune() {
    const char *b = std::getenv("GROTTAN_BUILD_DIR");
    return std::string(b ? b : ".") + "/game.mid";
}

// RMS in dBFS of `seconds` of the synthesiser's output, both sides.
double render_db(double seconds) {
    std::vector<s16> pcm(2 * static_cast<size_t>(seconds * RATE));
    syn_render(pcm.data(), static_cast<int>(pcm.size() / 2));
    double sum = 0;
    for (s16 v : pcm) sum += double(v) * v;
    const double rms = std::sqrt(sum / (pcm.empty() ? 1 : pcm.size()));
    return rms > 0 ? 20 * std::log10(rms / 32768) : -200;
}

struct Synth : ::testing::Test {
    void TearDown() override {
        syn_close();
        mus_clear();
    }
};

// Each voice of every section alone, for two seconds from its first note.
TEST_F(Synth, EveryPartOfTheTuneSoundsInBothSoundFonts) {
    int played = 0;
    for (const char *font : FONTS) {
        if (!have(font)) continue;   // scripts/packages.txt installs both; a package build may have neither
        ++played;
        ASSERT_TRUE(mus_load_file(game_tune().c_str()));
        std::string why;
        ASSERT_TRUE(syn_open(font, RATE, &why)) << why;
        EXPECT_TRUE(sf_cut_missing().empty()) << font << " lacks a preset the tune plays, e.g. "
                                             << sf_cut_missing()[0];
        syn_close();
        // The parts: (section, channel) with notes.
        struct Part { int section, channel; u32 first; };
        std::vector<Part> parts;
        for (int section : {0, 9, 22, 13, 18, 32, 17}) {
            u32 s, e;
            ASSERT_TRUE(mus_section(section, &s, &e)) << section;
            for (int ch = 0; ch < 16; ++ch)
                for (int i = 0; i < mus_event_count(); ++i) {
                    const MusEvent &ev = mus_events()[i];
                    if (ev.tick >= s && ev.tick < e && (ev.status & 0xF0) == 0x90 && (ev.status & 0x0F) == ch &&
                        ev.d2) {
                        parts.push_back({section, ch, ev.tick - s});
                        break;
                    }
                }
        }
        ASSERT_GE(parts.size(), 20u);
        for (const Part &p : parts) {
            ASSERT_TRUE(mus_load_file(game_tune().c_str()));
            ASSERT_TRUE(syn_open(font, RATE, &why)) << why;
            syn_solo(p.channel);
            mus_start(p.section, 0);
            syn_follow();
            render_db(p.first * (mus_tempo() / 1e6) / mus_division());   // up to the part's first note
            const double level = render_db(2.0);
            EXPECT_GT(level, -50) << font << ": section " << p.section << " channel " << p.channel + 1
                                  << " is not heard (" << level << " dBFS)";
            syn_close();
        }
        mus_clear();
    }
    if (!played) GTEST_SKIP() << "neither SoundFont is installed";
}

// One note on the piano: the cut keeps a sliver of the set, and says what
// it could not find.
TEST_F(Synth, TheCutKeepsOnlyWhatTheNotesReach) {
    if (!have(FONTS[0])) GTEST_SKIP() << "no FluidR3_GM";
    std::string why;
    ASSERT_TRUE(sf_cut(FONTS[0], {{0, 0, 60, 100}}, &why)) << why;
    const size_t one = sf_cut_sample_bytes();
    EXPECT_GT(one, 0u);
    EXPECT_LT(one, 1u << 20) << "one piano key needs far less than its whole range";
    EXPECT_TRUE(sf_cut_missing().empty());
    ASSERT_TRUE(sf_cut(FONTS[0], {{0, 0, 36, 100}, {0, 0, 60, 100}, {0, 0, 96, 100}}, &why)) << why;
    EXPECT_GT(sf_cut_sample_bytes(), one) << "three keys far apart reach more zones than one";
    ASSERT_TRUE(sf_cut(FONTS[0], {{0, 0, 60, 100}, {5, 3, 60, 100}}, &why)) << why;
    ASSERT_EQ(sf_cut_missing().size(), 1u);
    EXPECT_EQ(sf_cut_missing()[0], 5 * 128 + 3);
    // Read back through the handle: a RIFF sfbk of the size reported.
    void *h = sf_cut_open();
    ASSERT_TRUE(h);
    char head[12];
    ASSERT_TRUE(sf_cut_read(h, head, 12));
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "sfbk");
    EXPECT_TRUE(sf_cut_seek(h, 0, SEEK_END));
    EXPECT_EQ(sf_cut_tell(h), static_cast<long long>(sf_cut_size()));
    EXPECT_FALSE(sf_cut_read(h, head, 1)) << "no read past the end";
    sf_cut_close(h);
}

TEST_F(Synth, AFileThatIsNotASoundFontIsRefusedWithItsReason) {
    const std::string path = testing::TempDir() + "/not-a-soundfont.sf2";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("RIFF\x04\0\0\0WAVE", f);
    std::fclose(f);
    std::string why;
    EXPECT_FALSE(sf_cut(path.c_str(), {{0, 0, 60, 100}}, &why));
    EXPECT_NE(why.find("not a SoundFont"), std::string::npos) << why;
    EXPECT_FALSE(sf_cut((path + ".missing").c_str(), {{0, 0, 60, 100}}, &why));
    EXPECT_EQ(why, "cannot be opened");
    std::remove(path.c_str());
}

// A start sounds at once, a stop lets the notes ring out into silence, and
// the ending's part runs on into the closing section's notes.
TEST_F(Synth, TheSynthesiserFollowsTheClocksStartsAndStops) {
    const char *font = have(FONTS[1]) ? FONTS[1] : FONTS[0];
    if (!have(font)) GTEST_SKIP() << "no SoundFont";
    // Section 1: one held note for two beats; section 2 (the closing of an
    // ending, 32) follows.
    const std::vector<u8> midi = fx_midi({{0, fx_marker(MUS_ENDING)},
                                          {0, {0xC0, 0}},
                                          {0, {0x90, 60, 100}},
                                          {96, {0x80, 60, 0}},
                                          {192, fx_marker(MUS_CLOSING)},
                                          {192, {0x90, 72, 100}},
                                          {384, {0x80, 72, 0}},
                                          {480, fx_marker(40)}});
    ASSERT_TRUE(mus_load_bytes(midi.data(), midi.size()));
    std::string why;
    ASSERT_TRUE(syn_open(font, RATE, &why)) << why;
    syn_follow();   // takes up the clock as it stands: stopped
    EXPECT_FALSE(syn_follow()) << "nothing has started since";
    EXPECT_LT(render_db(0.2), -80);
    mus_start(MUS_ENDING, 0);
    EXPECT_TRUE(syn_follow());
    EXPECT_FALSE(syn_follow()) << "a start is taken up once";
    EXPECT_GT(render_db(0.1), -50) << "the first note sounds at once";
    render_db(0.9);   // the first beat's note ends at 0.5 s; the second beat is a rest
    EXPECT_GT(render_db(0.3), -50) << "the closing section's note follows the ending's part";
    mus_stop();
    EXPECT_TRUE(syn_follow());
    render_db(3.0);   // the release rings out
    EXPECT_LT(render_db(0.5), -70) << "a stopped tune falls silent";
}

TEST_F(Synth, AHeldSynthesiserIsSilentKeepsItsPlaceAndStrikesTheHeldNotesAgain) {
    const char *font = have(FONTS[1]) ? FONTS[1] : FONTS[0];
    if (!have(font)) GTEST_SKIP() << "no SoundFont";
    // A note held for four beats (2 s), then a beat's rest, then a short note.
    const std::vector<u8> midi = fx_midi({{0, fx_marker(5)},
                                          {0, {0xC0, 0}},
                                          {0, {0x90, 60, 100}},
                                          {384, {0x80, 60, 0}},
                                          {480, {0x90, 64, 100}},
                                          {500, {0x80, 64, 0}},
                                          {960, fx_marker(6)}});
    ASSERT_TRUE(mus_load_bytes(midi.data(), midi.size()));
    std::string why;
    ASSERT_TRUE(syn_open(font, RATE, &why)) << why;
    mus_start(5, 0);
    syn_follow();
    EXPECT_GT(render_db(0.5), -50);
    syn_hold(true);
    const unsigned long long before = syn_frames();
    EXPECT_LT(render_db(0.5), -100) << "held, nothing is synthesised";
    EXPECT_EQ(syn_frames() - before, static_cast<unsigned long long>(RATE / 2)) << "but the time goes on";
    syn_hold(false);
    EXPECT_GT(render_db(0.2), -50) << "the note still held in the tune is struck again";
    render_db(2.0);   // past its end and the rest, into the short note and after
    syn_hold(true);
    render_db(0.1);
    syn_hold(false);
    EXPECT_LT(render_db(0.3), -70) << "a note that ended while held is not struck again";
}

TEST_F(Synth, TheVariableNamesTheSoundFont) {
    const char *old = std::getenv(SYN_SOUNDFONT_ENV);
    const std::string keep = old ? old : "";
    setenv(SYN_SOUNDFONT_ENV, "/somewhere/else.sf2", 1);
    EXPECT_EQ(syn_find_soundfont(), "/somewhere/else.sf2");
    setenv(SYN_SOUNDFONT_ENV, "", 1);
    EXPECT_NE(syn_find_soundfont(), "/somewhere/else.sf2") << "an empty variable is as if unset";
    if (have(FONTS[0])) {
        EXPECT_EQ(syn_find_soundfont(), FONTS[0]) << "FluidR3_GM is preferred";
    }
    if (old) setenv(SYN_SOUNDFONT_ENV, keep.c_str(), 1);
    else unsetenv(SYN_SOUNDFONT_ENV);
}

}  // namespace
