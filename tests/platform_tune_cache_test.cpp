// SPDX-License-Identifier: GPL-3.0-or-later
// The tune's recordings: a start synthesised once is written down and then
// played from the file, sounding as the synthesiser would; a held tune, a
// file that does not match and a changed SoundFont, rate or tune each keep
// the file out of play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "platform/dirs.h"
#include "platform/music.h"
#include "platform/synth.h"
#include "platform/tune_cache.h"
#include "support/tune.h"

namespace {

const int RATE = 22050;
const char *const FONTS[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

bool have(const char *path) { return access(path, R_OK) == 0; }
const char *any_font() { return have(FONTS[0]) ? FONTS[0] : have(FONTS[1]) ? FONTS[1] : nullptr; }

// Section 5 loops a second: a piano chord whose notes ring past the end of
// the pass into the next one. Section 6 holds a string note, to have
// something else sounding before a start.
std::vector<u8> tune(u8 velocity = 100) {
    return fx_midi({{0, fx_marker(5)},
                    {0, {0xC0, 0}},
                    {0, {0xC1, 48}},
                    {0, {0x90, 60, velocity}},
                    {96, {0x90, 67, 90}},
                    {180, {0x80, 60, 0}},
                    {190, {0x80, 67, 0}},
                    {192, fx_marker(6)},
                    {192, {0x91, 55, 110}},
                    {380, {0x81, 55, 0}},
                    {384, fx_marker(7)}});
}

std::vector<s16> render(double seconds) {
    std::vector<s16> pcm(2 * static_cast<size_t>(seconds * RATE));
    // In the output's pieces of up to 1024 frames.
    for (size_t at = 0; at < pcm.size(); at += 2048)
        tc_render(pcm.data() + at, static_cast<int>(std::min<size_t>(2048, pcm.size() - at) / 2));
    return pcm;
}

double rms(const std::vector<s16> &a, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = 2 * from; i < 2 * to; ++i) sum += double(a[i]) * a[i];
    return std::sqrt(sum / double(2 * (to - from)));
}

// How far under `ref` their difference is over frames [from, to), in dB.
double apart_db(const std::vector<s16> &ref, const std::vector<s16> &b, size_t from, size_t to) {
    std::vector<s16> d(ref.size());
    for (size_t i = 2 * from; i < 2 * to; ++i) d[i] = static_cast<s16>(std::max(-32768, std::min(32767, ref[i] - b[i])));
    const double diff = rms(d, from, to);
    return diff > 0 ? 20 * std::log10(rms(ref, from, to) / diff) : 200;
}

bool exists(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

struct TuneCache : ::testing::Test {
    std::string dir;
    void SetUp() override {
        font = any_font();
        if (!font) GTEST_SKIP() << "no SoundFont";
        dir = testing::TempDir() + "/tune-cache-" + std::to_string(getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::vector<u8> midi = tune();
        ASSERT_TRUE(mus_load_bytes(midi.data(), midi.size()));
        std::string why;
        ASSERT_TRUE(syn_open(font, RATE, &why)) << why;
        tc_set_dir(dir + "/grottan");
    }
    void TearDown() override {
        tc_close();
        tc_set_dir("");
        syn_close();
        mus_clear();
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Section `n` from its beginning.
    void start(int n) {
        mus_start(n, 0);
        ASSERT_TRUE(tc_follow());
    }
    const char *font = nullptr;
};

// A pass of section 5 is a second: the recording holds two.
const size_t PASS = RATE, RECORDED = 2 * RATE;

TEST_F(TuneCache, AStartIsRecordedOnceAndThenPlaysFromTheFileAsTheSynthesiserWould) {
    start(6);   // something sounding when the start comes: it must not get into the recording
    render(0.5);
    start(5);
    EXPECT_FALSE(tc_replaying()) << "the first time the start is synthesised";
    const std::vector<s16> first = render(1.9);
    EXPECT_FALSE(exists(tc_path())) << "kept only once the loop has played twice";
    const std::vector<s16> rest = render(1.1);
    EXPECT_TRUE(exists(tc_path()));
    EXPECT_TRUE(tc_replaying()) << "the third pass already comes from the file";

    start(5);
    EXPECT_TRUE(tc_replaying()) << "a start with a recording plays it from its beginning";
    const std::vector<s16> again = render(3.0);
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], again[i]) << "sample " << i << " of the recording";
    EXPECT_GT(rms(again, 2 * PASS + 100, 3 * PASS), 100) << "the loop goes on sounding";

    // The same start synthesised with no recordings, after another tune:
    // the recording is what the synthesiser plays, and so is its loop.
    tc_close();
    tc_set_dir("");
    start(6);
    render(0.5);
    start(5);
    EXPECT_FALSE(tc_replaying());
    const std::vector<s16> live = render(3.0);
    // Only the reverb's slow wavering differs (26 dB under the tune, 62 with
    // the reverb off): it runs on from the synthesiser's own start.
    EXPECT_GT(apart_db(live, again, 0, RECORDED), 20) << "the start does not depend on what played before it";
    // Later passes place their notes up to a block of the synthesiser away
    // from where the second pass has them, so they are compared by level.
    for (size_t w = RECORDED; w + RATE / 10 <= 3 * PASS; w += RATE / 10) {
        const double a = rms(live, w, w + RATE / 10), b = rms(again, w, w + RATE / 10);
        EXPECT_LT(std::fabs(20 * std::log10(a / b)), 1.5) << "the second pass stands in for the third at frame " << w;
    }
}

TEST_F(TuneCache, AHeldTuneIsNotRecordedAndAReplayHeldKeepsItsPlace) {
    start(5);
    render(0.5);
    tc_hold(true);
    render(0.1);
    tc_hold(false);
    render(3.0);
    EXPECT_FALSE(exists(tc_path())) << "the notes struck again after the hold are not the start's sound";

    start(5);
    render(2.1);
    ASSERT_TRUE(exists(tc_path()));
    start(5);
    const std::vector<s16> straight = render(2.5);
    start(5);
    std::vector<s16> held = render(1.0);
    tc_hold(true);
    const std::vector<s16> silent = render(0.5);
    tc_hold(false);
    const std::vector<s16> after = render(1.0);
    EXPECT_EQ(rms(silent, 0, silent.size() / 2), 0) << "held, nothing is heard";
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], straight[3 * RATE + i]) << "let go, the tune goes on where the clock is";
}

TEST_F(TuneCache, AFileThatDoesNotMatchItsNameIsNotPlayedAndIsRecordedAgain) {
    start(5);
    render(2.1);
    const std::string path = tc_path();
    ASSERT_TRUE(exists(path));
    struct Damage {
        const char *what;
        const char *command;   // on the file, in sh
    };
    const Damage damages[] = {
        {"cut short", "truncate -s -4 '%s'"},
        {"another magic", "printf 'X' | dd of='%s' bs=1 seek=0 conv=notrunc 2>/dev/null"},
        {"another key", "printf 'X' | dd of='%s' bs=1 seek=8 conv=notrunc 2>/dev/null"},
        {"empty", ": > '%s'"},
    };
    for (const Damage &d : damages) {
        char cmd[512];
        std::snprintf(cmd, sizeof cmd, d.command, path.c_str());
        ASSERT_EQ(std::system(cmd), 0) << cmd;
        start(5);
        EXPECT_FALSE(tc_replaying()) << d.what;
        render(2.1);
        EXPECT_TRUE(tc_replaying()) << d.what << ": recorded again";
        start(5);
        EXPECT_TRUE(tc_replaying()) << d.what << ": and played";
    }
}

TEST_F(TuneCache, WhereNothingCanBeWrittenTheTuneIsSynthesisedAsBefore) {
    // The directory would be under a plain file: it cannot be made.
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && : > '" + dir + "/file'").c_str()), 0);
    tc_set_dir(dir + "/file/grottan");
    start(5);
    const std::vector<s16> played = render(3.0);
    EXPECT_FALSE(tc_replaying());
    EXPECT_FALSE(exists(tc_path()));
    EXPECT_GT(rms(played, 2 * PASS, 3 * PASS), 100) << "the tune goes on, synthesised";
}

TEST_F(TuneCache, RecordingsPlayedLongestAgoMakeRoomForANewOne) {
    // Six old recordings of 40 MB each (holes, taking no disk), played a
    // day, two days ... six days ago, beside a file that is not one.
    const std::string d = dir + "/grottan";
    ASSERT_EQ(std::system(("mkdir -p '" + d + "' && : > '" + d + "/notes.txt'").c_str()), 0);
    for (int day = 1; day <= 6; ++day) {
        char cmd[512];
        std::snprintf(cmd, sizeof cmd, "truncate -s 40M '%s/tune-old%d.raw' && touch -d '%d days ago' '%s/tune-old%d.raw'",
                      d.c_str(), day, day, d.c_str(), day);
        ASSERT_EQ(std::system(cmd), 0) << cmd;
    }
    start(5);
    render(2.1);
    ASSERT_TRUE(exists(tc_path())) << "the new recording is kept";
    // 240 MB of old ones and the new: the three played longest ago go.
    for (int day = 1; day <= 6; ++day)
        EXPECT_EQ(exists(d + "/tune-old" + std::to_string(day) + ".raw"), day <= 3) << "played " << day << " days ago";
    EXPECT_TRUE(exists(d + "/notes.txt")) << "only recordings are removed";
}

TEST_F(TuneCache, TheNameChangesWithEverythingThatDecidesTheSound) {
    start(5);
    const std::string base = tc_path();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.rfind(dir + "/grottan/tune-", 0), 0u) << base;
    EXPECT_EQ(tc_path(), base) << "the same start, the same name";
    start(6);
    EXPECT_NE(tc_path(), base) << "another section";
    const std::vector<u8> softer = tune(90);
    ASSERT_TRUE(mus_load_bytes(softer.data(), softer.size()));
    start(5);
    EXPECT_NE(tc_path(), base) << "a note of the tune played softer";
    const std::vector<u8> same = tune();
    ASSERT_TRUE(mus_load_bytes(same.data(), same.size()));
    std::string why;
    ASSERT_TRUE(syn_open(font, 44100, &why)) << why;
    start(5);
    EXPECT_NE(tc_path(), base) << "another rate";
    for (const char *other : FONTS) {
        if (other == font || !have(other)) continue;
        ASSERT_TRUE(syn_open(other, RATE, &why)) << why;
        start(5);
        EXPECT_NE(tc_path(), base) << "another SoundFont";
    }
    ASSERT_TRUE(syn_open(font, RATE, &why)) << why;
    start(5);
    EXPECT_EQ(tc_path(), base) << "back as it was";
    mus_stop();
    tc_follow();
    EXPECT_EQ(tc_path(), "") << "nothing plays";
}

TEST(TuneCacheDir, TheCacheDirectoryComesFromTheDesktopsVariables) {
    struct Case {
        const char *xdg, *home, *want;
    };
    const Case cases[] = {
        {"/x/cache/", "/home/p", "/x/cache/grottan"},
        {nullptr, "/home/p", "/home/p/.cache/grottan"},
        {"relative", "/home/p", "/home/p/.cache/grottan"},
        {"", "/home/p/", "/home/p/.cache/grottan"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dir_cache(c.xdg, c.home), c.want) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    const char *old = std::getenv(TC_DIR_ENV);
    const std::string keep = old ? old : "";
    setenv(TC_DIR_ENV, "off", 1);
    EXPECT_EQ(tc_default_dir(), "");
    setenv(TC_DIR_ENV, "/somewhere/tunes", 1);
    EXPECT_EQ(tc_default_dir(), "/somewhere/tunes");
    if (old) setenv(TC_DIR_ENV, keep.c_str(), 1);
    else unsetenv(TC_DIR_ENV);
}

}  // namespace
