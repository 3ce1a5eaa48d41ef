// SPDX-License-Identifier: GPL-3.0-or-later
// The current-cavern variables and their reset at every cavern start.
#include <cstring>
#include "data/cavern.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/gr.h"

// Holds the working state of the cavern in play and rebuilds it from the level tables.
// CopyLevelInfo picks the row for LEVEL, copies what play may change into the c-prefixed
// variables, and sets the special hazards from constants. The level tables are only read, so a
// restart needs no file access, but loadgame and loadgfx must have run first. GetBlock then
// answers probes from cMAP, so it sees whatever the map holds at that moment.
u8 cMAP[512], cCRUMB[512], cTITLE[33];
u8 cBORDER, cBGpaper;
u8 cPLAT1ink, cPLAT1gfx, cPLAT2ink, cPLAT2gfx, cWALLink, cWALLgfx;
u8 cCRUMBink, cCRUMBgfx, cKILL1ink, cKILL1gfx, cKILL2ink, cKILL2gfx;
u8 cCONVink, cCONVgfx, cCONVd, cCONVl, cCONVf, cCONVm;
u16 cCONVx, cCONVy;
u8 cEXITgfx, cEXITm, cEXITb;
u16 cEXITx, cEXITy;
u8 cKEYgfx;
u16 cKEYx[5], cKEYy[5];
u8 cKEYs[5], cKEYb[5];
u16 cSWITCHx[2], cSWITCHy[2];
u8 cSWITCHs[2];
u8 cAIR, cAIRp;

u16 cPOBBYx, cPOBBYy;
u8 cPOBBYd, cPOBBYm, cPOBBYj;
u16 cPOBBYjs, cPOBBYfall;
// NONE16 stands for no recorded position. These start that way so the record is empty even before
// the first CopyLevelInfo.
u16 cPOBBYxold[2] = {NONE16, NONE16}, cPOBBYyold[2] = {NONE16, NONE16};
u8 cPOBBYbuff[512];
u8 cPOBBYcol[256 * 128];
u8 old = 0;

u8 cHROBOink[4], cHROBOd[4], cHROBOs[4], cHROBOflip[4], cHROBOanim[4];
u16 cHROBOx[4], cHROBOy[4], cHROBOmin[4], cHROBOmax[4], cHROBOgfx[4];
u16 cHROBOxold[8], cHROBOyold[8];
u8 cVROBOink[4], cVROBOd[4], cVROBOs[4], cVROBOanim[4];
u16 cVROBOx[4], cVROBOy[4], cVROBOmin[4], cVROBOmax[4], cVROBOgfx[4];
u16 cVROBOxold[8], cVROBOyold[8];

u16 GORBLEx, GORBLEy, GORBLEmin, GORBLEmax;
u8 GORBLEd, GORBLEm, GORBLEc;
u16 GORBLExold[2], GORBLEyold[2];

u8 SWITCH1m, HOLEl;
u16 HOLEy;
u16 KONGx, KONGy, KONGmax;
u8 KONGm, KONGc, KONGf, KONGp;
u16 KONGxold[2], KONGyold[2];
u8 KONGshownf = KONG_HIDDEN, KONGshownc = 0;

u8 SKYp[3], SKYs[3], SKYc[3], SKYm[3], SKYf[3];
u16 SKYmax[3], SKYx[3], SKYy[3];
u16 SKYxold[6], SKYyold[6];
u8 SKYshown[3];
// Four start columns for each of the three skylabs, so skylab j owns entries 4 * j to 4 * j + 3.
const u16 SKYpx[12] = {8, 72, 136, 200, 40, 104, 168, 232, 24, 88, 152, 216};
const u16 SKYpy[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

u16 SPGx[128], SPGy[128];

u8 DEATHm;
u16 DEATHc;

u8 SUNm, SUNh = 16;
u16 SUNy = 32;
u16 SUNyold[2] = {NONE16, NONE16};
u8 SUNhold[2] = {255, 255};
u8 SUNbuff[2 * 384];

// The length comes from the array type, so a pointer will not compile. T is deduced from both
// arguments and must agree, which is why SKYshown is filled with u8{0} and not a plain 0.
template <typename T, size_t N>
static void fill(T (&a)[N], T v) {
    for (T &e : a) e = v;
}

void CopyLevelInfo() {
    // LEVEL itself is left as it was; only the row read falls back to 0.
    const int L = LEVEL < NUM_CAVERNS ? LEVEL : 0;   // the tables hold caverns 0..19 only

    for (int i = 0; i < 512; ++i) {
        cMAP[i] = map[L][i];
        // Crumbling cells start with a count of 8 and all others with 0, rebuilt from the table so
        // that worn floor comes back whole.
        cCRUMB[i] = map[L][i] == CELL_CRUMB ? 8 : 0;
    }
    std::memcpy(cTITLE, title[L], 32);
    // A table row has 33 bytes but only 32 are copied; the terminator is set here whatever the
    // record's last byte holds.
    cTITLE[32] = 0;

    cBGpaper = BGpaper[L];
    cPLAT1ink = PLAT1ink[L];
    cPLAT2ink = PLAT2ink[L];
    cWALLink = WALLink[L];
    cCRUMBink = CRUMBink[L];
    cKILL1ink = KILL1ink[L];
    cKILL2ink = KILL2ink[L];
    cCONVink = CONVink[L];
    cCONVx = CONVx[L];
    cCONVy = CONVy[L];
    cCONVd = CONVd[L];
    cCONVl = CONVl[L];
    cCONVf = 0;
    cCONVm = 0;
    cBORDER = BORDER[L];
    cPLAT1gfx = PLAT1gfx[L];
    cPLAT2gfx = PLAT2gfx[L];
    cWALLgfx = WALLgfx[L];
    cCRUMBgfx = CRUMBgfx[L];
    cKILL1gfx = KILL1gfx[L];
    cKILL2gfx = KILL2gfx[L];
    cCONVgfx = CONVgfx[L];
    cEXITgfx = EXITgfx[L];
    cKEYgfx = KEYgfx[L];
    cPOBBYx = POBBYsx[L];
    cPOBBYy = POBBYsy[L];
    cPOBBYd = POBBYsd[L];
    cPOBBYm = 0;
    cPOBBYfall = 0;
    cPOBBYj = 0;
    fill(cPOBBYxold, NONE16);
    fill(cPOBBYyold, NONE16);
    cPOBBYjs = 0;

    // The mask covers the whole cavern, so marks left by the previous one must go before anything
    // is tested against it.
    std::memset(cPOBBYcol, 0, sizeof cPOBBYcol);

    for (int k = 0; k < 5; ++k) {
        cKEYx[k] = KEYx[L][k];
        cKEYy[k] = KEYy[L][k];
        // The five keys start at 0, 2, 4, 6 and 8, out of step with each other.
        cKEYb[k] = static_cast<u8>(2 * k);
        cKEYs[k] = KEYs[L][k];
    }
    for (int k = 0; k < 2; ++k) {
        cSWITCHx[k] = SWITCHx[L][k];
        cSWITCHy[k] = SWITCHy[L][k];
        cSWITCHs[k] = SWITCHs[L][k];
    }

    cEXITx = EXITx[L];
    cEXITy = EXITy[L];
    cEXITb = 0;
    cEXITm = 0;
    // The sum is cut to eight bits: a table value above 224 would wrap, 225 giving 0.
    cAIR = static_cast<u8>(AIR[L] + 31);
    cAIRp = 8;

    for (int k = 0; k < 4; ++k) {
        cHROBOink[k] = HROBOink[L][k];
        cHROBOx[k] = HROBOx[L][k];
        cHROBOy[k] = HROBOy[L][k];
        cHROBOmin[k] = HROBOmin[L][k];
        cHROBOmax[k] = HROBOmax[L][k];
        cHROBOd[k] = HROBOd[L][k];
        cHROBOs[k] = HROBOs[L][k];
        cHROBOgfx[k] = HROBOgfx[L][k];
        cHROBOflip[k] = HROBOflip[L][k];
        cHROBOanim[k] = HROBOanim[L][k];
        // Each guardian has two erase slots side by side, so guardian 3 uses entries 6 and 7.
        cHROBOxold[2 * k] = cHROBOxold[2 * k + 1] = NONE16;
        cHROBOyold[2 * k] = cHROBOyold[2 * k + 1] = NONE16;
    }
    for (int k = 0; k < 4; ++k) {
        cVROBOink[k] = VROBOink[L][k];
        cVROBOx[k] = VROBOx[L][k];
        cVROBOy[k] = VROBOy[L][k];
        cVROBOmin[k] = VROBOmin[L][k];
        cVROBOmax[k] = VROBOmax[L][k];
        cVROBOd[k] = VROBOd[L][k];
        cVROBOs[k] = VROBOs[L][k];
        cVROBOgfx[k] = VROBOgfx[L][k];
        cVROBOanim[k] = static_cast<u8>(k);   // the four run out of step
        cVROBOxold[2 * k] = cVROBOxold[2 * k + 1] = NONE16;
        cVROBOyold[2 * k] = cVROBOyold[2 * k + 1] = NONE16;
    }

    // From here on the hazards get the same values in every cavern, whatever the level set says.
    GORBLEx = 120; GORBLEy = 1; GORBLEd = 0; GORBLEm = 0; GORBLEc = 7;
    GORBLEmin = 1; GORBLEmax = 87;
    fill(GORBLExold, NONE16);
    fill(GORBLEyold, NONE16);

    SWITCH1m = 0; HOLEl = 2; HOLEy = 95;
    KONGx = 120; KONGy = 0; KONGmax = 104; KONGm = 0; KONGc = 3; KONGf = 0; KONGp = 8;
    fill(KONGxold, NONE16);
    fill(KONGyold, NONE16);
    KONGshownf = KONG_HIDDEN;
    KONGshownc = 0;

    static const u8 sky_p[3] = {0, 2, 1}, sky_s[3] = {4, 3, 1}, sky_c[3] = {6, 5, 4};
    static const u16 sky_max[3] = {72, 56, 32};
    for (int j = 0; j < 3; ++j) {
        SKYp[j] = sky_p[j];
        SKYs[j] = sky_s[j];
        SKYc[j] = sky_c[j];
        SKYmax[j] = sky_max[j];
        // SKYp must be set first, as it selects the column: skylab 1 starts with 2, so it reads
        // entry 6 and begins at x = 168.
        SKYx[j] = SKYpx[4 * j + SKYp[j]];
        SKYy[j] = SKYpy[4 * j + SKYp[j]];
        SKYm[j] = 0;
        SKYf[j] = 0;
    }
    fill(SKYxold, NONE16);
    fill(SKYyold, NONE16);
    fill(SKYshown, u8{0});

    fill(SPGx, NONE16);
    fill(SPGy, NONE16);

    DEATHm = 0;
    DEATHc = 0;
    // Drops any change made to the fade palette since the last cavern start.
    std::memcpy(PALfade, PALmain, 768);

    SUNm = 0; SUNy = 32; SUNh = 16;
    fill(SUNyold, NONE16);
    SUNhold[0] = SUNhold[1] = 255;
}

// Pixel (20, 30) is column 2 of row 3, so cell 98. A negative coordinate turns into a large u16
// and lands past the map, which gives 0.
int GetBlock(int x, int y) {
    // The index runs on flat, so a column of 32 or more reads the next row;
    // past the last cell the probe reads as background.
    unsigned idx = 32u * (static_cast<u16>(y) >> 3) + (static_cast<u16>(x) >> 3);
    return idx < 512 ? cMAP[idx] : 0;
}
