// SPDX-License-Identifier: GPL-3.0-or-later
// The music clock seen through the gr_snd_ calls of the headless back end:
// sections, their loops, the ending running on into its closing section,
// mute, and the notes sounding at a retrace.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/music.h"
#include "support/fixture.h"

namespace {

// ---- a small standard MIDI file, written here ------------------------------

struct Ev {
    u32 tick;
    std::vector<u8> bytes;
};

Ev tempo_ev(u32 t, u32 us) { return {t, {0xFF, 0x51, 3, u8(us >> 16), u8(us >> 8), u8(us)}}; }
Ev marker(u32 t, const std::string &text) {
    // Sized once and filled in place: GCC 12 misreads a growing vector here.
    Ev e{t, std::vector<u8>(3 + text.size())};
    e.bytes[0] = 0xFF;
    e.bytes[1] = 0x06;
    e.bytes[2] = u8(text.size());
    for (size_t i = 0; i < text.size(); ++i) e.bytes[3 + i] = u8(text[i]);
    return e;
}
Ev note_on(u32 t, u8 ch, u8 pitch) { return {t, {u8(0x90 | ch), pitch, 100}}; }
Ev note_off(u32 t, u8 ch, u8 pitch) { return {t, {u8(0x80 | ch), pitch, 0}}; }

void put_be(std::vector<u8> &v, u32 x, int n) {
    while (n--) v.push_back(u8(x >> (8 * n)));
}
void put_var(std::vector<u8> &v, u32 x) {
    u8 tmp[5];
    int n = 0;
    do { tmp[n++] = x & 0x7F; x >>= 7; } while (x);
    while (n--) v.push_back(tmp[n] | (n ? 0x80 : 0));
}

std::vector<u8> track(std::vector<Ev> evs, u32 end_tick) {
    std::stable_sort(evs.begin(), evs.end(), [](const Ev &a, const Ev &b) { return a.tick < b.tick; });
    std::vector<u8> body;
    u32 t = 0;
    for (const Ev &e : evs) {
        put_var(body, e.tick - t);
        t = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    put_var(body, end_tick - t);
    for (u8 b : {0xFF, 0x2F, 0x00}) body.push_back(b);
    std::vector<u8> out = {'M', 'T', 'r', 'k'};
    put_be(out, u32(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<u8> smf(u16 division, const std::vector<std::vector<u8>> &tracks) {
    std::vector<u8> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    put_be(out, u32(tracks.size()), 2);
    put_be(out, division, 2);
    for (const auto &t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// 96 ticks a beat at 0.4 s a beat: exactly 4 ticks a retrace, 24 retraces a
// beat. Sections (beats): 0 [0,4), 9 [4,6), 32 [6,10), 17 [10,12), tune end 12.
// Markers and tempo in one track, notes in another, as a format 1 file.
const u32 TPR = 4;   // ticks per retrace
std::vector<u8> fixture_tune() {
    std::vector<u8> conductor = track({tempo_ev(0, 400000), marker(0, "section 0"), marker(384, "section 9"),
                                       marker(576, "section 32"), marker(960, "section 17")},
                                      1152);
    std::vector<u8> notes = track({note_on(0, 0, 60), note_off(96, 0, 60),
                                   note_on(96, 0, 64), note_off(192, 0, 64),
                                   note_on(0, 9, 36), note_off(48, 9, 36),        // a drum: no pitch
                                   note_on(300, 1, 50), note_off(420, 1, 50),     // held across 9's start
                                   note_on(384, 0, 67), note_off(480, 0, 67),
                                   note_on(576, 0, 69), note_off(672, 0, 69),
                                   note_on(960, 0, 72), note_off(1056, 0, 72)},
                                  1152);
    return smf(96, {conductor, notes});
}

void load_fixture() {
    fx_reset();
    const std::vector<u8> t = fixture_tune();
    ASSERT_TRUE(mus_load_bytes(t.data(), t.size()));
}

void advance(u32 n) {
    for (u32 i = 0; i < n; ++i) gr_gfx_waitvr();
}

std::vector<int> sounding() {
    u8 notes[16];
    int n = gr_snd_sounding(notes, 16);
    std::vector<int> v(notes, notes + n);
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(MusicClock, ReadsTempoDivisionAndSections) {
    load_fixture();
    EXPECT_EQ(mus_division(), 96u);
    EXPECT_EQ(mus_tempo(), 400000u);
    EXPECT_EQ(mus_length(), 1152u);
    u32 s = 0, e = 0;
    ASSERT_TRUE(mus_section(32, &s, &e));
    EXPECT_EQ(s, 576u);
    EXPECT_EQ(e, 960u);
    ASSERT_TRUE(mus_section(17, &s, &e));
    EXPECT_EQ(e, 1152u);   // the last section runs to the end of the tune
    EXPECT_FALSE(mus_section(22, &s, &e));
}

// Where the clock is, a number of retraces after gr_snd_playmod.
TEST(MusicClock, PositionAndTickForEachSectionAndItsLoop) {
    struct Case {
        int position;
        u32 after;
        int want_pos;
        long want_tick;
        u32 want_loops;   // times round the part in play
    } cases[] = {
        {0, 0, 0, 0, 0},
        {0, 95, 0, 380, 0},
        {0, 96, 0, 0, 1},         // section 0 is 96 retraces long: round again
        {0, 96 * 3 + 5, 0, 20, 3},
        {9, 0, 9, 384, 0},
        {9, 47, 9, 572, 0},
        {9, 48, 9, 384, 1},       // never runs on into section 32
        {9, 48 * 10 + 1, 9, 388, 10},
        {32, 95, 32, 956, 0},
        {32, 96, 17, 960, 0},     // the ending has played once: the closing section
        {32, 96 + 47, 17, 1148, 0},
        {32, 96 + 48, 17, 960, 1}, // which loops within itself
        {32, 96 + 48 * 7 + 2, 17, 968, 7},
        {17, 10, 17, 1000, 0},
        {5, 0, 5, 0, 0},          // a position the tune does not mark: the whole tune
        {5, 200, 5, 800, 0},
        {5, 288, 5, 0, 1},
    };
    for (const Case &c : cases) {
        load_fixture();
        advance(7);   // the clock counts from the start, not from retrace 0
        gr_snd_playmod(c.position);
        advance(c.after);
        SCOPED_TRACE("position " + std::to_string(c.position) + " after " + std::to_string(c.after));
        EXPECT_EQ(gr_snd_getmodpos(), c.want_pos);
        EXPECT_EQ(mus_tick(hl_retraces()), c.want_tick);
        EXPECT_EQ(mus_loops(hl_retraces()), c.want_loops);
    }
}

TEST(MusicClock, RestartStopAndNoTune) {
    load_fixture();
    gr_snd_playmod(32);
    advance(100);
    EXPECT_EQ(gr_snd_getmodpos(), 17);
    gr_snd_playmod(32);   // a restart starts the section afresh
    EXPECT_EQ(gr_snd_getmodpos(), 32);
    EXPECT_EQ(mus_tick(hl_retraces()), 576);
    gr_snd_stopmod();
    EXPECT_EQ(gr_snd_getmodpos(), 0);
    EXPECT_TRUE(sounding().empty());
    advance(200);
    EXPECT_EQ(gr_snd_getmodpos(), 0);   // stopped, the ending never reports 17

    mus_clear();   // no tune file: silent, position 0
    gr_snd_playmod(32);
    advance(500);
    EXPECT_EQ(gr_snd_getmodpos(), 0);
    EXPECT_TRUE(sounding().empty());
}

// The ending without a closing section in the file still reports 17 once it
// has played through, and is silent from then on.
TEST(MusicClock, EndingWithoutClosingSectionFallsSilentAt17) {
    fx_reset();
    const std::vector<u8> t =
        smf(96, {track({tempo_ev(0, 400000), marker(0, "section 32"), note_on(0, 0, 60), note_off(384, 0, 60)},
                       384)});
    ASSERT_TRUE(mus_load_bytes(t.data(), t.size()));
    gr_snd_playmod(32);
    advance(95);
    EXPECT_EQ(gr_snd_getmodpos(), 32);
    EXPECT_EQ(sounding(), std::vector<int>{60});
    advance(1);
    EXPECT_EQ(gr_snd_getmodpos(), 17);
    EXPECT_TRUE(sounding().empty());
    advance(1000);
    EXPECT_EQ(gr_snd_getmodpos(), 17);
}

TEST(MusicClock, SoundingNotes) {
    struct Case {
        int position;
        u32 after;
        std::vector<int> want;
    } cases[] = {
        {0, 0, {60}},            // the drum beside it has no pitch for the piano
        {0, 23, {60}},
        {0, 24, {64}},           // 60 let go at tick 96, 64 struck
        {0, 48, {}},
        {0, 75, {50}},           // tick 300
        {0, 96, {60}},           // the loop strikes 60 again
        {9, 0, {67}},            // 50 began before the section: the player never struck it
        {9, 24, {}},
        {32, 0, {69}},
        {32, 96, {72}},          // in the closing section
    };
    for (const Case &c : cases) {
        load_fixture();
        gr_snd_playmod(c.position);
        advance(c.after);
        SCOPED_TRACE("position " + std::to_string(c.position) + " after " + std::to_string(c.after));
        EXPECT_EQ(sounding(), c.want);
    }
}

TEST(MusicClock, MuteSilencesTheTuneButNotTheClockOrTheEffects) {
    load_fixture();
    gr_snd_playmod(0);
    gr_snd_mute();
    EXPECT_TRUE(hl_muted());
    EXPECT_TRUE(sounding().empty());
    gr_snd_jump(16384);
    advance(24);
    EXPECT_EQ(gr_snd_getmodpos(), 0);
    EXPECT_EQ(mus_tick(hl_retraces()), 96);   // the tune kept its place while muted
    gr_snd_unmute();
    EXPECT_FALSE(hl_muted());
    EXPECT_EQ(sounding(), std::vector<int>{64});
    const auto &log = hl_sound_log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1].op, "mute");
    EXPECT_EQ(log[2].op, "jump");
    EXPECT_EQ(log[2].arg, 16384);
}

TEST(MusicClock, OutputBufferIsNeverOverrun) {
    fx_reset();
    std::vector<Ev> evs = {tempo_ev(0, 400000)};
    for (u8 p = 40; p < 60; ++p) evs.push_back(note_on(0, 0, p));   // a twenty-note chord
    const std::vector<u8> t = smf(96, {track(evs, 96)});
    ASSERT_TRUE(mus_load_bytes(t.data(), t.size()));
    gr_snd_playmod(3);
    u8 notes[6] = {0, 0, 0, 0, 0, 0xEE};
    EXPECT_EQ(gr_snd_sounding(notes, 5), 5);
    EXPECT_EQ(notes[5], 0xEE);
}

// A damaged tune file leaves the game silent and never reads past the data:
// every prefix of a good file, and files with a fault of each kind.
TEST(MusicClock, DamagedFilesGiveNoTune) {
    fx_reset();
    const std::vector<u8> good = fixture_tune();
    for (size_t n = 0; n < good.size(); ++n) {
        // An exact copy on the heap, so a read past its end is caught by the sanitiser.
        std::vector<u8> part(good.begin(), good.begin() + n);
        mus_load_bytes(part.data(), part.size());
        gr_snd_playmod(0);
        advance(3);
        gr_snd_getmodpos();
        u8 notes[8];
        gr_snd_sounding(notes, 8);
    }
    EXPECT_FALSE(mus_loaded());   // the longest prefix still lacks the last byte

    struct Bad {
        const char *what;
        std::vector<u8> bytes;
    } bad[] = {
        {"SMPTE time", smf(0xE728, {track({note_on(0, 0, 60)}, 10)})},
        {"running status first", smf(96, {{'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 60, 100, 0}})},
        {"track longer than file", smf(96, {{'M', 'T', 'r', 'k', 0, 0, 1, 0, 0, 0xFF, 0x2F, 0}})},
        {"five-byte delta", smf(96, {{'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0, 0}})},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(mus_load_bytes(b.bytes.data(), b.bytes.size()));
        gr_snd_playmod(0);
        EXPECT_EQ(gr_snd_getmodpos(), 0);
    }
}
