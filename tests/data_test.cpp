// SPDX-License-Identifier: GPL-3.0-or-later
// The level-set file, the current-cavern copy and the map lookup.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "support/fixture.h"

// Checks the two steps between a level file and play: loadgame_bytes spreads the file's bytes over
// the per-cavern arrays, and CopyLevelInfo then copies the cavern chosen by LEVEL into the
// current-cavern variables that play changes. The first two tests start from cleargame and read
// the arrays directly. The later two fill the arrays, set LEVEL and call CopyLevelInfo, which must
// come before any look at the current cavern or any GetBlock call.
TEST(LevelSet, ARecordLandsInTheRightEntries) {
    // A file whose every byte is its own offset's low byte, read field by field.
    std::string bytes(LEVEL_FILE_SIZE, '\0');
    // The factor 7 makes neighbouring bytes differ and i / 256 makes bytes 256 apart differ, so a
    // field read from a slightly wrong offset shows up. Offset 746 holds (5222 + 2) & 255 = 104.
    for (int i = 0; i < LEVEL_FILE_SIZE; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 255);
    cleargame();
    loadgame_bytes(reinterpret_cast<const u8 *>(bytes.data()), LEVEL_FILE_SIZE);
    auto at = [&](int off) { return static_cast<u8>(bytes[off]); };
    // Words lie low byte first and at odd offsets too, such as 569, so they are put together from
    // single bytes.
    auto w = [&](int off) { return static_cast<u16>(at(off) | (at(off + 1) << 8)); };
    for (int L : {0, 1, 19}) {
        int r = L * 746;
        EXPECT_EQ(map[L][0], at(r));
        EXPECT_EQ(map[L][511], at(r + 511));
        EXPECT_EQ(title[L][32], at(r + 544));
        EXPECT_EQ(BORDER[L], at(r + 545));
        EXPECT_EQ(CONVgfx[L], at(r + 568));
        EXPECT_EQ(POBBYsx[L], w(r + 569));
        EXPECT_EQ(POBBYsd[L], at(r + 573));
        EXPECT_EQ(KEYx[L][4], w(r + 588));
        EXPECT_EQ(KEYy[L][0], w(r + 590));
        EXPECT_EQ(KEYs[L][4], at(r + 605));
        EXPECT_EQ(SWITCHs[L][1], at(r + 615));
        EXPECT_EQ(AIR[L], at(r + 621));
        EXPECT_EQ(HROBOx[L][0], w(r + 630));
        EXPECT_EQ(HROBOgfx[L][3], w(r + 676));
        EXPECT_EQ(HROBOanim[L][3], at(r + 685));
        EXPECT_EQ(VROBOx[L][1], w(r + 696));
        EXPECT_EQ(VROBOgfx[L][0], w(r + 734));
        EXPECT_EQ(VROBOanim[L][3], at(r + 745));
    }
    // And the fixture's serialiser, an independent description of the layout, agrees.
    std::string again = fx_level_bytes();
    // Comparing the whole file also covers the fields not sampled above.
    EXPECT_EQ(again, bytes);
}

TEST(LevelSet, AShortFileLeavesTheRestZero) {
    std::string bytes(300, '\x05');
    cleargame();
    loadgame_bytes(reinterpret_cast<const u8 *>(bytes.data()), static_cast<long>(bytes.size()));
    // Byte 299 is the last one given. Since cleargame ran first, a zero after it cannot be a
    // leftover from another test.
    EXPECT_EQ(map[0][299], 5);
    EXPECT_EQ(map[0][300], 0);
    EXPECT_EQ(AIR[0], 0);
    EXPECT_EQ(map[1][0], 0);
}

TEST(CurrentCavern, StartValuesAndAFullRestore) {
    fx_reset();
    fx_plain_cavern(3);
    map[3][40] = CELL_CRUMB;
    KEYx[3][0] = 40; KEYy[3][0] = 40; KEYs[3][0] = 1;
    SWITCHx[3][0] = 80; SWITCHy[3][0] = 80; SWITCHs[3][0] = 1;
    HROBOx[3][1] = 64; HROBOmax[3][1] = 100;
    VROBOx[3][0] = 10; VROBOanim[3][0] = 3;
    AIR[3] = 224;
    title[3][32] = 'Z';
    LEVEL = 3;
    SCORE = 777; LIVES = 2;
    CopyLevelInfo();
    // 224 + 31 = 255, the fullest counter that does not wrap.
    EXPECT_EQ(cAIR, 255);
    EXPECT_EQ(cAIRp, 8);
    // The 'Z' put in the title's last byte is replaced by the terminating zero.
    EXPECT_EQ(cTITLE[32], 0);
    EXPECT_EQ(cCRUMB[40], 8);
    EXPECT_EQ(cCRUMB[41], 0);
    const u8 phases[5] = {0, 2, 4, 6, 8};
    EXPECT_EQ(0, std::memcmp(cKEYb, phases, 5));
    // The start phase is the guardian's index: guardian 0 gets 0 although its record says 3.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cVROBOanim[k], k);
    EXPECT_EQ(cPOBBYxold[0], NONE16);
    EXPECT_EQ(cPOBBYxold[1], NONE16);
    EXPECT_EQ(SKYx[0], 8); EXPECT_EQ(SKYx[1], 168); EXPECT_EQ(SKYx[2], 88);
    EXPECT_EQ(GORBLEy, 1); EXPECT_EQ(HOLEy, 95); EXPECT_EQ(KONGp, 8);

    // Play changes the cavern; the next copy brings all of it back.
    cMAP[40] = 0; cCRUMB[40] = 0x83; cKEYs[0] = 0; cSWITCHs[0] = 2; cHROBOmax[1] = 124;
    // Much of this is state that no level record holds, so the copy has to reset it by itself.
    cMAP[79] = 0; KONGm = 3; SWITCH1m = 2; cAIR = 40; cPOBBYm = 6; cPOBBYcol[500] = 1;
    cEXITm = 1; SPGx[0] = 5; SUNm = 1; SUNh = 3; DEATHc = 7;
    // Flipping one bit makes the entry differ from PALmain whatever its value.
    PALfade[10] ^= 1;
    AIR[3] = 225;
    CopyLevelInfo();
    EXPECT_EQ(cMAP[40], CELL_CRUMB);
    EXPECT_EQ(cCRUMB[40], 8);
    EXPECT_EQ(cKEYs[0], 1);
    EXPECT_EQ(cSWITCHs[0], 1);
    EXPECT_EQ(cHROBOmax[1], 100);
    EXPECT_EQ(KONGm, 0);
    EXPECT_EQ(SWITCH1m, 0);
    EXPECT_EQ(cAIR, 0);   // 225 + 31 wraps
    EXPECT_EQ(cPOBBYm, 0);
    EXPECT_EQ(cPOBBYcol[500], 0);
    EXPECT_EQ(cEXITm, 0);
    EXPECT_EQ(SPGx[0], NONE16);
    EXPECT_EQ(SUNm, 0);
    EXPECT_EQ(SUNh, 16);
    EXPECT_EQ(DEATHc, 0);
    EXPECT_EQ(0, std::memcmp(PALfade, PALmain, 768));
    // Score and lives belong to the game, not the cavern, so a restart must leave them alone.
    EXPECT_EQ(SCORE, 777u);
    EXPECT_EQ(LIVES, 2);
}

TEST(CurrentCavern, GetBlockAtTheEdges) {
    fx_reset();
    // No cell is 0, so a 0 from GetBlock can only mean a position outside the map.
    for (int i = 0; i < 512; ++i) map[0][i] = static_cast<u8>(1 + i % 7);
    LEVEL = 0;
    CopyLevelInfo();
    struct Case { int x, y, cell; };
    const Case cases[] = {
        {0, 0, 0}, {7, 7, 0}, {8, 0, 1}, {255, 127, 511}, {256, 0, 32},
        {0, 8, 32}, {255, 0, 31},
        {0, 128, -1}, {0, 65535, -1}, {65534, 0, -1}, {-2, 64, -1},
    };
    // A cell is y / 8 * 32 + x / 8, and only the final index is bounded: x = 256 runs on into cell
    // 32, the start of the next row, while y = 128 gives 512 and reads 0.
    for (const Case &c : cases) {
        int want = c.cell < 0 ? 0 : cMAP[c.cell];
        EXPECT_EQ(GetBlock(c.x, c.y), want) << c.x << "," << c.y;
    }
}
