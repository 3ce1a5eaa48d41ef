// SPDX-License-Identifier: GPL-3.0-or-later
// The game around the miner: the pace of a frame, pause and music keys,
// leaving the game, the death sequence, the completed cavern with its air
// count-down, and the extra-life flash.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/music.h"
#include "player/player.h"
#include "support/fixture.h"
#include "support/tune.h"

namespace {

// Drives the game one pass at a time on the headless platform and checks the state, palette,
// retrace count and sound log it leaves. A test sets up tables with Prepare, lets Begin run the
// set-up pass, then calls Frame with the keys held for that pass, or sets GAMEm itself to enter a
// later stage. The game state is global, so values changed before Begin test the set-up, while
// those changed after it test the running game. Keys not passed to Hold are released, so nothing
// stays down by accident.
void Hold(const std::vector<int> &keys) {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
    gr_keyb_update();
}

// One pass of the mode loop in the game.
void Frame(const std::vector<int> &keys = {}) {
    Hold(keys);
    DoGame();
}

// The fixture cavern in 0 (and 1, for the next cavern); a key out of reach
// keeps the exit shut in cavern 0.
void Prepare() {
    fx_reset();
    fx_plain_cavern(0);
    fx_plain_cavern(1);
    KEYx[0][0] = 8; KEYy[0][0] = 8; KEYs[0][0] = 1;
    cheat_lives = 3;
}

// GAMEm 0 makes the next DoGame set up a new game, which must leave GAMEm at 1. The assertion ends
// only this helper on failure; the calling test carries on.
void Begin() {
    Hold({});
    GAMEm = 0;
    DoGame();
    ASSERT_EQ(GAMEm, 1);
}

// Counts over the whole log, so a test that wants only later sounds clears the log first.
int Count(const char *op) {
    int n = 0;
    for (const HlSound &s : hl_sound_log()) n += s.op == op;
    return n;
}

}  // namespace

TEST(GameFrame, LastsSpeedPlusOneRetraces) {
    for (u8 speed : {0, 1, 2, 5}) {
        SCOPED_TRACE(speed);
        Prepare();
        SPEED = speed;
        Begin();
        // Taken after Begin, so the set-up pass is not counted. At speed 2, four frames must then
        // take 12 retraces but still only 4 flushes.
        const u32 r0 = hl_retraces(), f0 = hl_flushes();
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ(hl_retraces() - r0, 4u * (speed + 1));
        EXPECT_EQ(hl_flushes() - f0, 4u);   // one picture shown per frame
        EXPECT_EQ(PLAYframe, 4u);
    }
}

TEST(GameSetup, NewGameResetsScoreLivesAndCavernButKeepsSettings) {
    Prepare();
    // Differs from the 3 that Prepare sets, so LIVES can only match if the new game reads
    // cheat_lives.
    cheat_lives = 12;
    SCORE = 5000; LEVEL = 3; LIVES = 1; EXTRA = 30000; EXTRAm = 1;
    CHEAT = 1; SPEED = 0; MUSICon = 0; PAUSE = 1;
    Begin();
    EXPECT_EQ(SCORE, 0u);
    EXPECT_EQ(LEVEL, 0);
    EXPECT_EQ(LIVES, 12);
    EXPECT_EQ(EXTRA, 10000u);
    EXPECT_EQ(EXTRAm, 0);
    EXPECT_EQ(PAUSE, 0);
    EXPECT_EQ(CHEAT, 1);
    EXPECT_EQ(MUSICon, 0);
    EXPECT_EQ(PLAYframe, 0u);
    EXPECT_EQ(0, std::memcmp(hl_shown_palette(), PALmain, 768));
}

TEST(GameTune, SectionAndMuteFollowTheSettings) {
    struct Case {
        u8 type, level, music;
        long position;
        bool muted;
    };
    const Case cases[] = {
        {0, 0, 1, 0, false}, {0, 19, 1, 22, false}, {1, 19, 1, 9, false}, {2, 5, 0, 9, true},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(t.type) << " level " << int(t.level));
        fx_reset();
        MUSICtype = t.type; LEVEL = t.level; MUSICon = t.music;
        StartGameTune();
        const auto &log = hl_sound_log();
        // With music off the tune is still started and then muted, so both entries are expected in
        // every case, in this order.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].op, "playmod");
        EXPECT_EQ(log[0].arg, t.position);
        EXPECT_EQ(log[1].op, t.muted ? "mute" : "unmute");
    }
}

TEST(Pause, HeldToPauseAnotherKeyToGoOn) {
    Prepare();
    Begin();
    Frame();
    // Read before the pausing pass and compared again below: the pass that sees the pause key must
    // not count as a played frame.
    const u32 frames = PLAYframe;
    Frame({GRK_A});
    EXPECT_EQ(PAUSE, 1);
    const u32 r0 = hl_retraces();
    const u16 air = cAIR;
    const u8 airp = cAIRp;
    Frame();   // letting go is not enough
    EXPECT_EQ(PAUSE, 1);
    Frame({GRK_A, GRK_SPACE});   // a pause key still down
    EXPECT_EQ(PAUSE, 1);
    Frame({GRK_G});
    EXPECT_EQ(PAUSE, 1);
    EXPECT_EQ(hl_retraces(), r0);   // nothing waited for, nothing moved
    EXPECT_EQ(cAIR, air);
    EXPECT_EQ(cAIRp, airp);
    EXPECT_EQ(PLAYframe, frames);
    // Space with no pause key down ends the pause and plays a frame in the same pass, hence one
    // more frame and one more retrace.
    Frame({GRK_SPACE});
    EXPECT_EQ(PAUSE, 0);
    EXPECT_EQ(PLAYframe, frames + 1);
    EXPECT_EQ(hl_retraces(), r0 + 1);
}

TEST(Pause, EscWhilePausedLeavesForTheTitle) {
    Prepare();
    Begin();
    Frame({GRK_S});
    ASSERT_EQ(PAUSE, 1);
    // Drops the sounds of the set-up, so the one stopmod counted below belongs to leaving the
    // game.
    hl_clear_sound_log();
    // A stale title stage, so that finding 0 afterwards proves it was reset.
    TITLEm = 4;
    Frame({GRK_ESC});
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(TITLEm, 0);
    EXPECT_EQ(GAMEm, 0);
    EXPECT_EQ(Count("stopmod"), 1);
}

TEST(Pause, TheWindowShowsItsSignOnlyWhileTheGameStandsPaused) {
    struct Case {
        const char *name;
        std::vector<int> keys;   // the pass after the pause key was let go
        bool sign;
    };
    const Case cases[] = {
        {"still paused", {}, true},
        {"going on", {GRK_SPACE}, false},
        {"Esc to the title", {GRK_ESC}, false},
        {"F12 to the ending", {GRK_F12}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        Begin();
        Frame();
        EXPECT_FALSE(hl_pause_sign());
        Frame({GRK_D});
        EXPECT_TRUE(hl_pause_sign());
        Frame(c.keys);
        EXPECT_EQ(hl_pause_sign(), c.sign);
    }
}

TEST(Music, FlipsInEveryFrameTheKeyIsDown) {
    Prepare();
    Begin();
    ASSERT_EQ(MUSICon, 1);
    // One key held for three frames gives off, on, off: the flip looks at whether the key is down,
    // not at whether it was just pressed.
    const u8 want[] = {0, 1, 0};
    for (u8 w : want) {
        Frame({GRK_H});
        EXPECT_EQ(MUSICon, w);
        EXPECT_EQ(hl_muted(), w == 0);
    }
    Frame();
    EXPECT_EQ(MUSICon, 0);
    // Music is off here; a flip for each key would bring it back to off, so ending at 1 shows
    // there was a single flip.
    Frame({GRK_J, GRK_L});   // two music keys still flip it once
    EXPECT_EQ(MUSICon, 1);
    EXPECT_FALSE(hl_muted());
}

TEST(GameKeys, EscLeavesAndF12StartsTheEnding) {
    Prepare();
    Begin();
    Frame({GRK_ESC});
    EXPECT_EQ(MODE, 0);
    EXPECT_EQ(GAMEm, 0);

    Prepare();
    Begin();
    // Leftovers of an ending already under way. Each one differs from its start value, so the
    // checks below show that F12 resets them all.
    LASTm = 3; LASTc = 40; LASTp = 2; TEXTm = 1; TEXTink = 0;
    Frame({GRK_F12});
    EXPECT_EQ(GAMEm, 5);
    EXPECT_EQ(LASTm, 0);
    EXPECT_EQ(LASTc, 0);
    EXPECT_EQ(LASTp, 0);
    EXPECT_EQ(TEXTm, 0);
    EXPECT_EQ(TEXTink, 7);
    // Still held, it starts the ending again on the next pass.
    LASTm = 3; LASTc = 40;
    Frame({GRK_F12});
    EXPECT_EQ(GAMEm, 5);
    EXPECT_EQ(LASTm, 0);
    EXPECT_EQ(LASTc, 0);
}

TEST(GameKeys, F12HeldAsTheGameEndsLeavesItEnded) {
    // A tune whose section 17 is the ending's close.
    const std::vector<u8> tune = fx_midi({{0, fx_marker(17)}, {96, {0x90, 60, 100}}, {192, {0x80, 60, 0}}});
    struct Case {
        const char *name;
        std::vector<int> keys;
        void (*last_pass)();   // puts the game on the pass that ends it
    };
    const Case cases[] = {
        {"Esc in the same frame", {GRK_ESC, GRK_F12}, [] {}},
        {"the game-over's last pass", {GRK_F12}, [] { GAMEm = 4; OVERm = 2; OVERp = 200; }},
        {"the ending's last pass", {GRK_F12},
         [] { GAMEm = 5; LASTm = 3; gr_snd_playmod(17); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        Begin();
        ASSERT_TRUE(mus_load_bytes(tune.data(), tune.size()));
        SCORE = 100;
        // Must follow Begin, which leaves GAMEm at 1 and would undo the stage chosen here.
        c.last_pass();
        Frame(c.keys);
        EXPECT_EQ(MODE, 0);
        EXPECT_EQ(GAMEm, 0) << "the title's Enter would run the old game's ending";
        EXPECT_EQ(TITLEm, 0);
        // The tune is global, so it is unloaded before the next case or test.
        mus_clear();
    }
}

TEST(Death, SevenFadesThenALifeThenTheRestart) {
    struct Case {
        const char *name;
        s32 lives;
        u16 lives_after;
        u8 gamem_after;   // after the step that takes the life
    };
    const Case cases[] = {
        {"lives to spare", 3, 2, 2},
        {"the last life", 1, 0, 4},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Prepare();
        // A key on his way, then a deadly block.
        map[0][14 * 32 + 9] = CELL_KILL1;
        // The miner starts at x 32 and walks right, so he meets this key at x 56 before the deadly
        // block in column 9, at x 72. It yields the 100 points checked below, and must be back
        // after the restart.
        KEYx[0][1] = 56; KEYy[0][1] = 104; KEYs[0][1] = 1;
        cheat_lives = t.lives;
        Begin();
        // The loop stops as soon as the death changes GAMEm; 40 frames is only a limit in case he
        // never gets there.
        for (int i = 0; i < 40 && GAMEm == 1; ++i) Frame({GRK_P});
        ASSERT_EQ(GAMEm, 2);
        EXPECT_EQ(SCORE, 100u);
        EXPECT_EQ(Count("die"), 1);

        for (int step = 1; step <= 7; ++step) {
            const u32 r0 = hl_retraces();
            Frame();
            EXPECT_EQ(hl_retraces(), r0 + 1);   // one palette change a step
            // Eight fade steps toward black each time.
            int wrong = 0;
            // The fade is measured from PALmain, not from the previous step, and clamps at 0. A
            // component of 60 reads 52 after step 1 and 4 after step 7; one of 40 reaches 0 at
            // step 5.
            for (int i = 0; i < 768; ++i) wrong += hl_palette()[i] != std::max(PALmain[i] - 8 * step, 0);
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(LIVES, t.lives);
            EXPECT_EQ(GAMEm, 2);
        }
        // The colours have darkened, not quite to black.
        EXPECT_NE(0, std::memcmp(hl_palette(), PALmain, 768));
        // Seven steps take off 56, so only components above that are still lit.
        bool all_black = true;
        for (int i = 0; i < 768; ++i) all_black = all_black && hl_palette()[i] == 0;
        EXPECT_FALSE(all_black);

        // The eighth pass takes the life. With 3 lives GAMEm stays 2 and one more pass restarts
        // the cavern; with 1 life it becomes 4, the game over, and the rest of the loop does not
        // apply.
        Frame();
        EXPECT_EQ(LIVES, t.lives_after);
        EXPECT_EQ(GAMEm, t.gamem_after);
        if (t.gamem_after != 2) continue;

        Frame();   // the cavern comes back as it was; the score stays
        EXPECT_EQ(GAMEm, 1);
        EXPECT_EQ(cKEYs[1], 1);
        EXPECT_EQ(cPOBBYx, 32);
        EXPECT_EQ(SCORE, 100u);
        EXPECT_EQ(LIVES, 2);
        EXPECT_EQ(PLAYframe, 0u);
        EXPECT_EQ(0, std::memcmp(hl_palette(), PALmain, 768));
    }
}

TEST(LevelDone, AirCountedIntoTheScore) {
    Prepare();
    Begin();
    SCORE = 1000;
    // From 100 down to 32 is 68 units: 61 taken by the count-down's own passes and 7 by DrawAir,
    // one for each full eight passes. Only the 61 score, at 9 points each, so 1000 becomes 1549.
    cAIR = 100;
    cAIRp = 8;
    GAMEm = 3;
    hl_clear_sound_log();
    // This single call runs the whole count-down and also sets up the next cavern, so everything
    // below is checked after both.
    DoGame();
    // DrawAir takes a unit of its own every eighth pass: 61 passes to reach 32.
    EXPECT_EQ(SCORE, 1000u + 61 * 9);
    EXPECT_EQ(Count("jump2"), 61);
    const auto &log = hl_sound_log();
    auto first = std::find_if(log.begin(), log.end(), [](const HlSound &s) { return s.op == "jump"; });
    ASSERT_NE(first, log.end());
    // Both sound arguments come from the air before any is taken off: 16000 for the first and
    // 14000 for the second.
    EXPECT_EQ(first->arg, 100 * 100 + 6000);
    EXPECT_EQ((first + 1)->op, "jump2");
    EXPECT_EQ((first + 1)->arg, 100 * 100 + 4000);
    EXPECT_EQ(LEVEL, 1);
    EXPECT_EQ(GAMEm, 1);
    EXPECT_EQ(cAIR, static_cast<u8>(AIR[1] + 31));   // the next cavern, fresh
    EXPECT_EQ(0, std::memcmp(hl_palette(), PALmain, 768));
    EXPECT_EQ(log.back().op, "unmute");
}

TEST(LevelDone, ExtraLifeDuringTheCountDownFlashesInTheNextCavern) {
    Prepare();
    Begin();
    // The first 9 points make 10004, past the 10000 mark for an extra life. The 8 units of air
    // above 32 can add at most 72 points, far from the next mark at 20000.
    SCORE = 9995;
    cAIR = 40;
    cAIRp = 8;
    GAMEm = 3;
    DoGame();
    EXPECT_EQ(LIVES, 4);
    EXPECT_EQ(EXTRA, 20000u);
    ASSERT_EQ(EXTRAm, 1);

    // 13 frames of rotated colours, PALmain again in the 14th.
    u8 want[768];
    // Carried from frame to frame, because each rotation starts from the previous one and not from
    // PALmain.
    std::memcpy(want, PALmain, 768);
    for (int f = 1; f <= 14; ++f) {
        SCOPED_TRACE(f);
        Frame();
        if (f <= 13) {
            // Groups 1..14 move down one place each frame; group 1 wraps to 14.
            u8 rot[768];
            // The rotation reads from want and writes to rot, so group 14 gets the old group 1
            // after that place has been overwritten. A group is 16 colours of 3 bytes, 48 in all;
            // groups 0 and 15 keep their colours.
            std::memcpy(rot, want, 768);
            for (int g = 1; g <= 14; ++g)
                std::memcpy(rot + g * 48, want + (g == 14 ? 1 : g + 1) * 48, 48);
            std::memcpy(want, rot, 768);
            EXPECT_EQ(0, std::memcmp(hl_palette(), want, 768));
            // EXTRAm moves to 2 with the 13th rotation, which tells the following frame to restore
            // the palette and clear the flag.
            EXPECT_EQ(EXTRAm, f <= 12 ? 1 : 2);
        } else {
            EXPECT_EQ(0, std::memcmp(hl_palette(), PALmain, 768));
            EXPECT_EQ(EXTRAm, 0);
        }
    }
}

TEST(LevelDone, LastCavernInCheatModeLeadsBackToTheFirst) {
    Prepare();
    // Prepare fills only caverns 0 and 1, and this test finishes cavern 19.
    fx_plain_cavern(19);
    Begin();
    CHEAT = 1;
    LEVEL = 19;
    SCORE = 777;
    // Unlike the 3 a new game would give, so keeping 5 lives shows that the return to cavern 0 is
    // not a new game.
    LIVES = 5;
    // One unit above 32, so the count-down makes a single pass worth 9 points.
    cAIR = 33;
    GAMEm = 3;
    DoGame();
    EXPECT_EQ(LEVEL, 0);
    EXPECT_EQ(GAMEm, 1);
    EXPECT_EQ(SCORE, 777u + 9);
    EXPECT_EQ(LIVES, 5);
}

TEST(LevelDone, StillPictureIsWhatTheLastFrameShowed) {
    struct Case {
        const char *name;
        int level;
        void (*setup)();   // after the tables, before the game starts
        void (*start)();   // once the cavern is under way
    };
    const Case cases[] = {
        {"a guardian walking over a key and a switch", 0,
         [] {
             // The guardian paces between x 8 and 60, which takes it across the key at (8, 8) and
             // the switch at (48, 16). The redraw must layer them as the frame did.
             HROBOx[0][0] = 8; HROBOy[0][0] = 8; HROBOmin[0][0] = 8; HROBOmax[0][0] = 60;
             HROBOd[0][0] = 0; HROBOs[0][0] = 0; HROBOgfx[0][0] = 0; HROBOanim[0][0] = 6;
             HROBOflip[0][0] = 4; HROBOink[0][0] = 2;
             SWITCHx[0][0] = 48; SWITCHy[0][0] = 16; SWITCHs[0][0] = 1;
             // Keys and switches with pixels whose shade shows.
             std::memset(GFXkey, 0x14, sizeof GFXkey);
             std::memset(GFXswitch, 0x25, sizeof GFXswitch);
         },
         [] {}},
        {"vertical guardians off the 8-pixel columns", 0,
         [] {
             // 180 is 22 * 8 + 4 and 90 is 11 * 8 + 2, so neither x falls on a cell boundary.
             const u16 xs[2] = {180, 90};
             for (int k = 0; k < 2; ++k) {
                 VROBOx[0][k] = xs[k]; VROBOy[0][k] = 16; VROBOmin[0][k] = 16; VROBOmax[0][k] = 80;
                 VROBOd[0][k] = 0; VROBOs[0][k] = static_cast<u8>(2 + k); VROBOgfx[0][k] = static_cast<u16>(4 * k);
                 VROBOink[0][k] = static_cast<u8>(3 + k);
             }
         },
         [] {}},
        {"the ape standing", 11, [] {}, [] { cSWITCHs[1] = 1; }},
        {"the ape dropped, falling and landed", 7, [] {}, [] { cSWITCHs[1] = 2; }},
        {"skylabs falling, crashing and coming back", 13, [] {}, [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        if (c.level != 0) {
            fx_plain_cavern(c.level);
            KEYx[c.level][0] = 8; KEYy[c.level][0] = 112; KEYs[c.level][0] = 1;   // the exit stays shut
        }
        // Every frame of every guardian in a colour of its own.
        for (size_t i = 0; i < sizeof GFXvrobo; ++i) GFXvrobo[i] = static_cast<u8>(1 + i / 256);
        for (size_t i = 0; i < sizeof GFXkong; ++i) GFXkong[i] = static_cast<u8>(1 + i / 256);
        for (size_t i = 0; i < sizeof GFXsky; ++i) GFXsky[i] = static_cast<u8>(1 + i / 256);
        for (size_t i = 0; i < sizeof GFXhrobo; ++i) GFXhrobo[i] = static_cast<u8>(1 + i / 256);
        c.setup();
        Begin();
        // Begin starts a new game in cavern 0, so the case's cavern is chosen afterwards and
        // loaded by RestartCavern. The start step changes live switches and has to come last, or
        // loading would replace them.
        LEVEL = static_cast<u8>(c.level);
        RestartCavern();
        c.start();
        const u8 *fb = hl_framebuffer();
        std::vector<u8> last(fb, fb + hl_width() * hl_height());
        for (int f = 1; f <= 120; ++f) {
            Frame();
            if (GAMEm != 1) {
                ADD_FAILURE() << "the game stopped at frame " << f;
                break;
            }
            // fb points at the live picture, so the frame is copied before LevelDoneExtra draws
            // over it. That redraw must not change a single pixel.
            last.assign(fb, fb + last.size());
            LevelDoneExtra();
            int differ = 0, first = -1;
            for (size_t i = 0; i < last.size(); ++i)
                if (fb[i] != last[i]) {
                    if (first < 0) first = static_cast<int>(i);
                    ++differ;
                }
            if (differ) {
                // The index is turned back into a position: on a display 320 wide, pixel 1000
                // would be reported as (40, 3).
                ADD_FAILURE() << differ << " pixels differ after frame " << f << ", the first at display ("
                              << first % hl_width() << ", " << first / hl_width() << ")";
                break;
            }
        }
        // Makes sure 120 frames were enough to compare the landed ape too, and not just the fall.
        if (c.level == 7) {
            EXPECT_EQ(KONGm, 3) << "the ape has landed";
        }
    }
}

TEST(LevelDone, StopsWaitingWhenTheWindowIsClosed) {
    Prepare();
    Begin();
    cAIR = 200;
    GAMEm = 3;
    // The quit is set for the next retrace, and the wait below reaches it, so the request already
    // stands when the count-down begins.
    hl_set_quit_at(hl_retraces() + 1);
    gr_gfx_waitvr();
    ASSERT_TRUE(gr_sys_quit_requested());
    const u32 r0 = hl_retraces();
    DoGame();
    EXPECT_EQ(hl_retraces(), r0);
    EXPECT_EQ(LEVEL, 1);   // the sequence itself still ran to its end
    EXPECT_EQ(GAMEm, 1);
}
