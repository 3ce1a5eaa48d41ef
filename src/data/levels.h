// SPDX-License-Identifier: GPL-3.0-or-later
// The level tables: one global array of twenty entries per cavern attribute,
// filled once from the level-set file and never written afterwards.
#pragma once
#include <string>
#include "data/types.h"

static const int NUM_CAVERNS = 20;
static const int LEVEL_RECORD_SIZE = 746;
static const int LEVEL_FILE_SIZE = NUM_CAVERNS * LEVEL_RECORD_SIZE;   // 14,920

extern char dataname[80];
// Where dataname is opened: the command line may find a relative name in
// the directory the player started in. Empty: dataname itself.
extern std::string dataname_path;
const char *LevelSetFile();

extern u8 map[NUM_CAVERNS][512];
extern u8 title[NUM_CAVERNS][33];
extern u8 BORDER[NUM_CAVERNS], BGink[NUM_CAVERNS], BGpaper[NUM_CAVERNS];
extern u8 PLAT1ink[NUM_CAVERNS], PLAT1paper[NUM_CAVERNS], PLAT1gfx[NUM_CAVERNS];
extern u8 PLAT2ink[NUM_CAVERNS], PLAT2paper[NUM_CAVERNS], PLAT2gfx[NUM_CAVERNS];
extern u8 WALLink[NUM_CAVERNS], WALLpaper[NUM_CAVERNS], WALLgfx[NUM_CAVERNS];
extern u8 CRUMBink[NUM_CAVERNS], CRUMBpaper[NUM_CAVERNS], CRUMBgfx[NUM_CAVERNS];
extern u8 KILL1ink[NUM_CAVERNS], KILL1paper[NUM_CAVERNS], KILL1gfx[NUM_CAVERNS];
extern u8 KILL2ink[NUM_CAVERNS], KILL2paper[NUM_CAVERNS], KILL2gfx[NUM_CAVERNS];
extern u8 CONVink[NUM_CAVERNS], CONVpaper[NUM_CAVERNS], CONVgfx[NUM_CAVERNS];
extern u16 POBBYsx[NUM_CAVERNS], POBBYsy[NUM_CAVERNS];
extern u8 POBBYsd[NUM_CAVERNS];
extern u16 CONVx[NUM_CAVERNS], CONVy[NUM_CAVERNS];
extern u8 CONVd[NUM_CAVERNS], CONVl[NUM_CAVERNS];
extern u16 KEYx[NUM_CAVERNS][5], KEYy[NUM_CAVERNS][5];
extern u8 KEYgfx[NUM_CAVERNS];
extern u8 KEYs[NUM_CAVERNS][5];
extern u16 SWITCHx[NUM_CAVERNS][2], SWITCHy[NUM_CAVERNS][2];
extern u8 SWITCHs[NUM_CAVERNS][2];
extern u16 EXITx[NUM_CAVERNS], EXITy[NUM_CAVERNS];
extern u8 EXITgfx[NUM_CAVERNS];
extern u8 AIR[NUM_CAVERNS];
extern u8 HROBOink[NUM_CAVERNS][4], HROBOpaper[NUM_CAVERNS][4];
extern u16 HROBOx[NUM_CAVERNS][4], HROBOy[NUM_CAVERNS][4];
extern u16 HROBOmin[NUM_CAVERNS][4], HROBOmax[NUM_CAVERNS][4];
extern u8 HROBOd[NUM_CAVERNS][4], HROBOs[NUM_CAVERNS][4];
extern u16 HROBOgfx[NUM_CAVERNS][4];
extern u8 HROBOflip[NUM_CAVERNS][4], HROBOanim[NUM_CAVERNS][4];
extern u8 VROBOink[NUM_CAVERNS][4], VROBOpaper[NUM_CAVERNS][4];
extern u16 VROBOx[NUM_CAVERNS][4], VROBOy[NUM_CAVERNS][4];
extern u16 VROBOmin[NUM_CAVERNS][4], VROBOmax[NUM_CAVERNS][4];
extern u8 VROBOd[NUM_CAVERNS][4], VROBOs[NUM_CAVERNS][4];
extern u16 VROBOgfx[NUM_CAVERNS][4];
extern u8 VROBOanim[NUM_CAVERNS][4];

// Reads the level-set file named by dataname; a missing file prints
// "Could not load <name>" on stderr and exits with status -1.
void loadgame();
// The same from bytes in memory (a short buffer leaves the rest as it was).
void loadgame_bytes(const u8 *data, long size);
// One cavern's record: read into the tables, or written from them.
void loadgame_record(int cave, const u8 *record);
void savegame_record(int cave, u8 *record);
// The whole level-set file from the tables, LEVEL_FILE_SIZE bytes.
void savegame_bytes(u8 *data);
// Every table back to zero, as at program start.
void cleargame();
