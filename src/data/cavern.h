// SPDX-License-Identifier: GPL-3.0-or-later
// The current cavern: the working copy of one entry of every level table,
// plus the state of the special hazards. CopyLevelInfo fills it all for
// cavern LEVEL, so calling it again restores the cavern exactly.
#pragma once
#include "data/types.h"

// Cell codes of cMAP.
enum {
    CELL_EMPTY = 0, CELL_FLOOR1 = 1, CELL_FLOOR2 = 2, CELL_WALL = 3,
    CELL_CRUMB = 4, CELL_KILL1 = 5, CELL_KILL2 = 6, CELL_CONV = 7
};

extern u8 cMAP[512];
extern u8 cCRUMB[512];
extern u8 cTITLE[33];
extern u8 cBORDER, cBGpaper;
extern u8 cPLAT1ink, cPLAT1gfx, cPLAT2ink, cPLAT2gfx, cWALLink, cWALLgfx;
extern u8 cCRUMBink, cCRUMBgfx, cKILL1ink, cKILL1gfx, cKILL2ink, cKILL2gfx;
extern u8 cCONVink, cCONVgfx, cCONVd, cCONVl, cCONVf, cCONVm;
extern u16 cCONVx, cCONVy;
extern u8 cEXITgfx, cEXITm, cEXITb;
extern u16 cEXITx, cEXITy;
extern u8 cKEYgfx;
extern u16 cKEYx[5], cKEYy[5];
extern u8 cKEYs[5], cKEYb[5];
extern u16 cSWITCHx[2], cSWITCHy[2];
extern u8 cSWITCHs[2];
extern u8 cAIR, cAIRp;

// The miner.
extern u16 cPOBBYx, cPOBBYy;
extern u8 cPOBBYd, cPOBBYm, cPOBBYj;
extern u16 cPOBBYjs, cPOBBYfall;
extern u16 cPOBBYxold[2], cPOBBYyold[2];
extern u8 cPOBBYbuff[512];
extern u8 cPOBBYcol[256 * 128];   // collision mask over the cavern

// Erase-record slot in use; never changed, so slot 0 is used throughout.
extern u8 old;

// Patrolling guardians.
extern u8 cHROBOink[4], cHROBOd[4], cHROBOs[4], cHROBOflip[4], cHROBOanim[4];
extern u16 cHROBOx[4], cHROBOy[4], cHROBOmin[4], cHROBOmax[4], cHROBOgfx[4];
extern u16 cHROBOxold[8], cHROBOyold[8];
extern u8 cVROBOink[4], cVROBOd[4], cVROBOs[4], cVROBOanim[4];
extern u16 cVROBOx[4], cVROBOy[4], cVROBOmin[4], cVROBOmax[4], cVROBOgfx[4];
extern u16 cVROBOxold[8], cVROBOyold[8];

// Lair guardian (cavern 4).
extern u16 GORBLEx, GORBLEy, GORBLEmin, GORBLEmax;
extern u8 GORBLEd, GORBLEm, GORBLEc;
extern u16 GORBLExold[2], GORBLEyold[2];

// Ape and the wall the first switch opens (caverns 7 and 11).
extern u8 SWITCH1m, HOLEl;
extern u16 HOLEy;
extern u16 KONGx, KONGy, KONGmax;
extern u8 KONGm, KONGc, KONGf, KONGp;
extern u16 KONGxold[2], KONGyold[2];
// What the last frame showed of the ape, for the still picture of a
// completed cavern: its frame (KONG_HIDDEN when it was not drawn) and bank.
static const u8 KONG_HIDDEN = 0xFF;
extern u8 KONGshownf, KONGshownc;

// Skylabs (cavern 13).
extern u8 SKYp[3], SKYs[3], SKYc[3], SKYm[3], SKYf[3];
extern u16 SKYmax[3], SKYx[3], SKYy[3];
extern u16 SKYxold[6], SKYyold[6];
extern u8 SKYshown[3];   // 1 where the last frame drew the skylab
extern const u16 SKYpx[12], SKYpy[12];

// Solar beam (cavern 18): cell columns and rows, 64 per slot.
extern u16 SPGx[128], SPGy[128];

// Death sequence.
extern u8 DEATHm;
extern u16 DEATHc;

// Sun over the last cavern, the title and the ending.
extern u8 SUNm, SUNh;
extern u16 SUNy;
extern u16 SUNyold[2];
extern u8 SUNhold[2];
extern u8 SUNbuff[2 * 384];

// Copies cavern LEVEL into the variables above and resets every counter.
void CopyLevelInfo();
// Cell code under pixel (x, y); a probe outside the 32 x 16 map is background.
int GetBlock(int x, int y);
