// SPDX-License-Identifier: GPL-3.0-or-later
// The game-wide state bytes and counters, with their start values.
#include "flow/game.h"

u8 MODE = 3;
u8 GAMEm = 0;
u8 LEVEL = 0;
u32 SCORE = 0, EXTRA = 10000, EXTRAdelta = 10000, HISCORE = 0;
u16 LIVES = 3;
u8 LIVESf = 0, LIVESp = 0;
u8 SPEED = 2, PAUSE = 0, MUSICon = 1, MUSICtype = 0, KWARN = 0, VidMode = 4;
u8 EXTRAm = 0, EXTRAc = 0;
u8 CHEAT = 0, CHEATp = 0, CHEATh = 0;
u8 OVERm = 0, OVERp = 0, OVERink = 0;
u16 BOOTy = 0;
u8 LASTm = 0, LASTp = 0, TEXTm = 0, TEXTink = 0, TEXTpoint = 0;
u16 LASTc = 0, TEXTpause = 0, LASTpagec = 0;
u8 TITLEm = 0, DEMOm = 0, DEMOp = 0, PREFSm = 0;
u32 PLAYframe = 0;
