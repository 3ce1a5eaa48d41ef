// SPDX-License-Identifier: GPL-3.0-or-later
// Level sets, graphics and settings that hold nonsense: every cavern still
// plays, the game always moves on, and each rule of docs/levels.md's "Bad
// data" section does what it says. The sanitizer build runs the same cases
// and checks that nothing is read or written outside its array.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include "data/cavern.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "support/child.h"
#include "support/fixture.h"

namespace {

// Artwork in which every pixel is drawn: no byte of any graphic is 0, so
// each frame, block and glyph really reaches the bitmap and the mask.
void OpaqueArtwork() {
    for (const GfxFile &f : gfx_files) {
        if (f.data == PALmain) continue;
        for (long i = 0; i < f.size; ++i) f.data[i] = static_cast<u8>(1 + (i * 7 + i / 256) % 15);
    }
}

void StartCavern(int level) {
    LEVEL = static_cast<u8>(level);
    RestartCavern();
    GAMEm = 1;
}

// The keys of pass `i`: walk right, jump right, walk left, jump on the spot.
void ScriptedKeys(int i) {
    const int phase = (i / 40) % 4;
    hl_set_key(GRK_P, phase == 0 || phase == 1);
    hl_set_key(GRK_O, phase == 2);
    hl_set_key(GRK_SPACE, phase == 1 || phase == 3);
}

// Record L of the level set as `byte` throughout, through the loader.
void FillRecord(int L, u8 byte) {
    std::string bytes = fx_level_bytes();
    std::memset(&bytes[static_cast<size_t>(L) * LEVEL_RECORD_SIZE], byte, LEVEL_RECORD_SIZE);
    loadgame_bytes(reinterpret_cast<const u8 *>(bytes.data()), static_cast<long>(bytes.size()));
}

struct Spoil {
    const char *name;
    void (*apply)(int L);
};

void Wild16(u16 *v, int n, u16 base) {
    for (int k = 0; k < n; ++k) v[k] = static_cast<u16>(base - 7 * k);
}

const Spoil spoils[] = {
    {"block graphics, colour banks and paper at 255", [](int L) {
         PLAT1gfx[L] = PLAT2gfx[L] = WALLgfx[L] = CRUMBgfx[L] = KILL1gfx[L] = KILL2gfx[L] = 255;
         PLAT1ink[L] = PLAT2ink[L] = WALLink[L] = CRUMBink[L] = KILL1ink[L] = KILL2ink[L] = 255;
         BGpaper[L] = BORDER[L] = 255;
         // A crumbling floor under the miner, so it sinks with its bad graphic.
         for (int c = 1; c < 31; ++c) map[L][14 * 32 + c] = CELL_CRUMB;
     }},
    {"map codes above 7 everywhere", [](int L) {
         for (int i = 32; i < 480; ++i) map[L][i] = static_cast<u8>((i % 3) ? 0 : 8 + (i * 37) % 248);
     }},
    {"a conveyor running past the row's end, set and direction out of range", [](int L) {
         for (int c = 20; c < 31; ++c) map[L][14 * 32 + c] = CELL_CONV;
         CONVx[L] = 200; CONVy[L] = 112; CONVl[L] = 255; CONVgfx[L] = 255; CONVd[L] = 9; CONVink[L] = 255;
     }},
    {"a conveyor at 65535", [](int L) {
         CONVx[L] = 65535; CONVy[L] = 65535; CONVl[L] = 255; CONVd[L] = 1;
     }},
    {"keys off the cavern, a bad graphic and odd states", [](int L) {
         const u16 xs[5] = {250, 65534, 40, 300, 65535};
         const u16 ys[5] = {124, 40, 65534, 300, 80};
         const u8 states[5] = {1, 1, 1, 255, 1};
         for (int k = 0; k < 5; ++k) { KEYx[L][k] = xs[k]; KEYy[L][k] = ys[k]; KEYs[L][k] = states[k]; }
         KEYgfx[L] = 255;
     }},
    {"switches off the cavern and in a state beyond thrown", [](int L) {
         SWITCHx[L][0] = 65535; SWITCHy[L][0] = 250; SWITCHs[L][0] = 1;
         SWITCHx[L][1] = 40; SWITCHy[L][1] = 104; SWITCHs[L][1] = 200;
     }},
    {"an exit at the corner with a graphic past the portals", [](int L) {
         EXITx[L] = 250; EXITy[L] = 186; EXITgfx[L] = 255;
     }},
    {"the miner starting at 65535 facing 200", [](int L) {
         POBBYsx[L] = 65535; POBBYsy[L] = 65535; POBBYsd[L] = 200;
     }},
    {"the miner starting over the right and bottom edges", [](int L) {
         POBBYsx[L] = 250; POBBYsy[L] = 124;
     }},
    {"a name of line breaks, zeros and high codes", [](int L) {
         for (int i = 0; i < 33; ++i) title[L][i] = static_cast<u8>(i % 4 == 0 ? 170 : i % 4 == 1 ? 255 : i * 9);
     }},
    {"horizontal guardians with every field wild", [](int L) {
         Wild16(HROBOx[L], 4, 65534);
         Wild16(HROBOy[L], 4, 65530);
         Wild16(HROBOmax[L], 4, 65535);
         Wild16(HROBOgfx[L], 4, 65535);
         for (int k = 0; k < 4; ++k) {
             HROBOmin[L][k] = static_cast<u16>(60000 - k);
             HROBOs[L][k] = static_cast<u8>(k == 0 ? 0 : 255 - k);
             HROBOd[L][k] = static_cast<u8>(k * 70);
             HROBOflip[L][k] = HROBOanim[L][k] = 255;
             HROBOink[L][k] = 0;
         }
     }},
    {"horizontal guardians on paths that leave the cavern", [](int L) {
         const u16 xs[4] = {240, 10, 100, 250}, ys[4] = {104, 120, 180, 60};
         const u16 mins[4] = {0, 0, 300, 200}, maxs[4] = {400, 65535, 100, 65000};
         for (int k = 0; k < 4; ++k) {
             HROBOx[L][k] = xs[k]; HROBOy[L][k] = ys[k]; HROBOmin[L][k] = mins[k]; HROBOmax[L][k] = maxs[k];
             HROBOd[L][k] = static_cast<u8>(k & 1); HROBOs[L][k] = 0; HROBOgfx[L][k] = static_cast<u16>(116 + k);
             HROBOanim[L][k] = 6; HROBOflip[L][k] = 4; HROBOink[L][k] = 3;
         }
     }},
    {"vertical guardians with every field wild", [](int L) {
         Wild16(VROBOy[L], 4, 65535);
         Wild16(VROBOgfx[L], 4, 27);
         for (int k = 0; k < 4; ++k) {
             VROBOx[L][k] = static_cast<u16>(240 + 5 * k);
             VROBOmin[L][k] = 200; VROBOmax[L][k] = 10;
             VROBOs[L][k] = 255; VROBOd[L][k] = static_cast<u8>(3 * k); VROBOink[L][k] = 0;
         }
     }},
    {"vertical guardians on paths that leave the cavern", [](int L) {
         const u16 ys[4] = {120, 0, 180, 5}, mins[4] = {0, 0, 0, 0}, maxs[4] = {300, 65535, 190, 124};
         for (int k = 0; k < 4; ++k) {
             VROBOx[L][k] = static_cast<u16>(20 + 60 * k); VROBOy[L][k] = ys[k];
             VROBOmin[L][k] = mins[k]; VROBOmax[L][k] = maxs[k];
             VROBOs[L][k] = static_cast<u8>(3 + 2 * k); VROBOd[L][k] = 0;
             VROBOgfx[L][k] = 24; VROBOink[L][k] = 5;
         }
     }},
    {"a record of 0xFF bytes", [](int L) { FillRecord(L, 0xFF); }},
    {"a record of zero bytes", [](int L) { FillRecord(L, 0); }},
};

// The fixture's air, and the longest a cavern can then last without a death
// or its exit: eight frames for each unit, and the restart's own frame.
const u8 kAir = 20;
const int kAirFrames = (kAir + 31 - 33) * 8 + 8;
// Retraces one pass of the game may take at SPEED 0: a completed cavern
// counts up to 255 units of air, one flush each, after 16 palette flashes.
const u32 kLongestPass = 300;

// Each spoiled level set, played from each of the given caverns.
void PlayEverySpoil(const int *caverns, int count) {
    for (const Spoil &s : spoils) {
        for (int n = 0; n < count; ++n) {
            const int L = caverns[n];
            SCOPED_TRACE(testing::Message() << s.name << ", cavern " << L);
            fx_reset();
            OpaqueArtwork();
            for (int c = 0; c < NUM_CAVERNS; ++c) {
                fx_plain_cavern(c);
                AIR[c] = kAir;
                s.apply(c);
            }
            cheat_lives = 3;
            GameSetup();
            StartCavern(L);

            // Until the first death or completed cavern: the air bounds it.
            int i = 0;
            bool ended = false;
            for (; i < kAirFrames + 40 && !ended; ++i) {
                ScriptedKeys(i);
                const u32 before = hl_retraces();
                DoGame();
                ASSERT_LE(hl_retraces() - before, kLongestPass) << "pass " << i;
                ended = GAMEm != 1 || LEVEL != L || MODE != 2;
            }
            EXPECT_TRUE(ended) << "still playing after " << i << " frames";

            // Then the death, the restart or the next cavern with the same data.
            for (int j = 0; j < 80 && MODE == 2; ++j) {
                ScriptedKeys(j);
                const u32 before = hl_retraces();
                DoGame();
                ASSERT_LE(hl_retraces() - before, kLongestPass) << "pass " << j << " after the end";
            }
            EXPECT_LE(GAMEm, 5);
            if (MODE == 2 && GAMEm == 1) {
                // Esc is taken in the next frame of play, whatever the data.
                hl_set_key(GRK_ESC, true);
                DoGame();
                EXPECT_EQ(MODE, 0);
            }
            gr_gfx_shutdown();
        }
    }
}

}  // namespace

TEST(BadLevelData, OrdinaryCavernsPlayOnAndAlwaysMoveOn) {
    const int caverns[] = {0, 1, 2, 3, 5, 6, 8, 9, 10, 12, 14, 15, 16, 17};
    PlayEverySpoil(caverns, sizeof caverns / sizeof caverns[0]);
}

// The caverns with a hazard of their own, and the last with its picture.
TEST(BadLevelData, HazardCavernsPlayOnAndAlwaysMoveOn) {
    const int caverns[] = {4, 7, 11, 13, 18, 19};
    PlayEverySpoil(caverns, sizeof caverns / sizeof caverns[0]);
}

// Map codes 8 to 255 are not drawn (the display's clear shows through), are
// stood on like any nonzero cell, and neither stop the miner nor kill him.
TEST(BadLevelData, MapCodesAboveSevenAreBareFloor) {
    fx_reset();
    OpaqueArtwork();
    fx_plain_cavern(0);
    for (int c = 1; c < 31; ++c) map[0][15 * 32 + c] = 200;   // the floor he stands on
    map[0][13 * 32 + 6] = 9;                                   // in his way, at body height
    map[0][14 * 32 + 6] = 255;
    StartCavern(0);
    EXPECT_EQ(gr_gfx_getpixel(8 * 10, 8 * 15), BORDER[0]);     // never drawn
    hl_set_key(GRK_P, true);
    fx_play_frames(40);
    EXPECT_EQ(GAMEm, 1);
    EXPECT_EQ(cPOBBYm, 0);
    EXPECT_EQ(cPOBBYy, 104);    // still standing on the bare floor
    EXPECT_GT(cPOBBYx, 60);     // walked through the cells at column 6
}

struct KeyCase {
    const char *name;
    u16 x, y;
    u8 state;
    bool exit_opens;
};

// A key with either coordinate 65535 is absent, and so is one whose state
// is anything but 1; a key off the cavern still counts and keeps the exit
// shut for good.
TEST(BadLevelData, WhichKeysCount) {
    const KeyCase cases[] = {
        {"x of 65535", 65535, 48, 1, true},
        {"y of 65535", 48, 65535, 1, true},
        {"state 0", 48, 48, 0, true},
        {"state 2", 48, 48, 2, true},
        {"state 255", 48, 48, 255, true},
        {"off the right of the play screen", 300, 48, 1, false},
        {"below the cavern", 48, 200, 1, false},
        {"an ordinary key", 48, 48, 1, false},
    };
    for (const KeyCase &t : cases) {
        SCOPED_TRACE(t.name);
        fx_reset();
        fx_plain_cavern(0);
        KEYx[0][0] = t.x; KEYy[0][0] = t.y; KEYs[0][0] = t.state;
        StartCavern(0);
        fx_play_frames(30);
        EXPECT_EQ(cEXITm == 1, t.exit_opens);
    }
}

struct AirCase {
    u8 air;
    bool dies_at_once;
};

// The air counter starts at AIR + 31, modulo 256, and the miner suffocates
// when a unit used leaves it at 33 or less: 0..3 and 226..255 leave him no
// air at all. 225 starts the counter at 0, and its first unit used wraps it
// round to 255, the longest bar there is.
TEST(BadLevelData, AirThatWrapsRunsOutAtOnce) {
    const AirCase cases[] = {
        {0, true}, {3, true}, {4, false}, {40, false}, {224, false}, {225, false}, {226, true}, {255, true},
    };
    for (const AirCase &t : cases) {
        SCOPED_TRACE(testing::Message() << "AIR " << int(t.air));
        fx_reset();
        fx_plain_cavern(0);
        AIR[0] = t.air;
        StartCavern(0);
        int frames = 0;
        while (GAMEm == 1 && frames < 400) {
            DoGame();
            ++frames;
        }
        if (t.dies_at_once) {
            EXPECT_EQ(GAMEm, 2);
            EXPECT_LE(frames, 10);
        } else {
            EXPECT_GT(frames, 10);
        }
        EXPECT_GE(cAIR, 33);   // the bar never runs on past its left end
        if (t.air == 225) {
            EXPECT_GT(cAIR, 200);
        }
    }
}

// A belt direction other than 0 or 1 stands still: it neither carries the
// miner nor steps its animation, and it is plain floor to walk and jump on
// (carried by such a belt he could never move again).
TEST(BadLevelData, ABeltOfAnyOtherDirectionIsPlainFloor) {
    for (u8 direction : {2, 255}) {
        SCOPED_TRACE(testing::Message() << "direction " << int(direction));
        fx_reset();
        OpaqueArtwork();
        fx_plain_cavern(0);
        for (int c = 2; c < 12; ++c) map[0][14 * 32 + c] = CELL_CONV;
        POBBYsy[0] = 96;
        CONVx[0] = 16; CONVy[0] = 112; CONVl[0] = 10; CONVd[0] = direction;
        StartCavern(0);
        fx_play_frames(30);
        EXPECT_EQ(GAMEm, 1);
        EXPECT_EQ(cPOBBYm, 0);
        EXPECT_EQ(cPOBBYx, 32);
        EXPECT_EQ(cPOBBYy, 96);
        EXPECT_EQ(cCONVf, 0);

        // A jump from it goes up and lands on it again, standing.
        hl_set_key(GRK_SPACE, true);
        fx_play_frames(4);
        EXPECT_LT(cPOBBYy, 96);
        hl_set_key(GRK_SPACE, false);
        fx_play_frames(20);
        EXPECT_EQ(cPOBBYy, 96);
        EXPECT_EQ(cPOBBYm, 0);

        // He walks along it at his own pace.
        hl_set_key(GRK_P, true);
        fx_play_frames(10);
        EXPECT_EQ(cPOBBYx, 32 + 2 * 10);
        EXPECT_EQ(cPOBBYm, 0);
    }
}

// SPEED comes from the settings file unchecked: 255 means 255 retraces of
// waiting in every frame of play and of the demo, plus the flush; the game
// runs on at that pace and F10 held through one frame still quits.
TEST(BadSettings, AHugeSpeedIsThatManyRetracesAndF10StillQuits) {
    fx_reset();
    fx_plain_cavern(0);
    SPEED = 255;
    StartCavern(0);
    for (int i = 0; i < 3; ++i) {
        const u32 before = hl_retraces();
        DoGame();
        EXPECT_EQ(hl_retraces() - before, 256u);
    }
    MODE = 1;
    DEMOm = 0;
    DoDemo();
    const u32 before = hl_retraces();
    DoDemo();
    EXPECT_EQ(hl_retraces() - before, 256u);
    SPEED = 0;

    // The whole program with a settings file asking for speed 255: Enter at
    // the loading screen and again on the title starts a game; F10 is held
    // from retrace 3000 for just over one frame.
    fx_reset();
    fx_plain_cavern(0);
    std::string dir = fx_data_dir();
    std::ofstream(dir + "/gr-conf.cfg", std::ios::binary) << std::string("\x10\0\0\0\xFF\0\0\1", 8);
    std::string exe = dir + "/grottan";
    ChildResult r = run_child([&] {
        hl_reset();
        hl_key_hold(100, 110, GRK_ENTER);
        hl_key_hold(400, 410, GRK_ENTER);
        hl_key_hold(3000, 3000 + 258, GRK_F10);
        char *argv[] = {&exe[0], nullptr};
        GrottanMain(1, argv);
        std::printf("[mode %d game %d retraces %u]", MODE, GAMEm, hl_retraces());
    });
    EXPECT_EQ(r.status, 0);
    unsigned mode = 9, game = 9, retraces = 0;
    const size_t at = r.out.find("[mode ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "[mode %u game %u retraces %u]", &mode, &game, &retraces), 3);
    EXPECT_EQ(mode, 2u);   // quit from a game, not from the title
    EXPECT_EQ(game, 1u);
    EXPECT_GE(retraces, 3000u);
    EXPECT_LE(retraces, 3000u + 256u + 4u);   // within the frame the key was seen in
    // The speed is written back as it was read.
    std::ifstream in(dir + "/gr-conf.cfg", std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, std::string("\x10\0\0\0\xFF\0\0\1", 8));
}
