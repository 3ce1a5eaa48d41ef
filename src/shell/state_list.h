// SPDX-License-Identifier: GPL-3.0-or-later
// Every global that makes up the state of a run, named once. The state dump,
// the state hash, the runner's traces and the route finder's snapshots are
// all derived from this list. What it leaves out only decides the picture:
// the erase records and the pixels saved under the miner and the sun.
//
// Define the three macros, then include this file:
//   STATE_VAR(name)          one value
//   STATE_ARRAY(name)        a fixed array, every element
//   STATE_GRID(name, width)  a fixed array shown as rows of `width` cells
// The file undefines them at its end.

// Top-level mode and the game's state machine.
STATE_VAR(MODE)
STATE_VAR(GAMEm)
STATE_VAR(LEVEL)
STATE_VAR(PLAYframe)
STATE_VAR(PAUSE)
STATE_VAR(SPEED)
STATE_VAR(MUSICon)
STATE_VAR(MUSICtype)
STATE_VAR(TITLEm)
STATE_VAR(DEMOm)
STATE_VAR(PREFSm)
STATE_VAR(DEATHm)
STATE_VAR(DEATHc)
STATE_VAR(EXTRAm)
STATE_VAR(EXTRAc)
STATE_VAR(CHEAT)
STATE_VAR(CHEATp)
STATE_VAR(CHEATh)
STATE_VAR(OVERm)
STATE_VAR(OVERp)
STATE_VAR(LASTm)
STATE_VAR(LASTc)
STATE_VAR(LASTp)
STATE_VAR(TEXTm)
STATE_VAR(TEXTink)

// Score and lives.
STATE_VAR(SCORE)
STATE_VAR(HISCORE)
STATE_VAR(EXTRA)
STATE_VAR(EXTRAdelta)
STATE_VAR(LIVES)
STATE_VAR(LIVESf)
STATE_VAR(LIVESp)

// The miner.
STATE_VAR(cPOBBYx)
STATE_VAR(cPOBBYy)
STATE_VAR(cPOBBYd)
STATE_VAR(cPOBBYm)
STATE_VAR(cPOBBYj)
STATE_VAR(cPOBBYjs)
STATE_VAR(cPOBBYfall)

// Air, exit, keys, switches, conveyor.
STATE_VAR(cAIR)
STATE_VAR(cAIRp)
STATE_VAR(cEXITm)
STATE_VAR(cEXITb)
STATE_VAR(cEXITx)
STATE_VAR(cEXITy)
STATE_ARRAY(cKEYx)
STATE_ARRAY(cKEYy)
STATE_ARRAY(cKEYs)
STATE_ARRAY(cKEYb)
STATE_ARRAY(cSWITCHx)
STATE_ARRAY(cSWITCHy)
STATE_ARRAY(cSWITCHs)
STATE_VAR(cCONVf)
STATE_VAR(cCONVm)

// Patrolling guardians.
STATE_ARRAY(cHROBOx)
STATE_ARRAY(cHROBOy)
STATE_ARRAY(cHROBOd)
STATE_ARRAY(cHROBOmax)
STATE_ARRAY(cVROBOx)
STATE_ARRAY(cVROBOy)
STATE_ARRAY(cVROBOd)
STATE_ARRAY(cVROBOanim)

// The special hazards.
STATE_VAR(GORBLEx)
STATE_VAR(GORBLEy)
STATE_VAR(GORBLEd)
STATE_VAR(GORBLEm)
STATE_VAR(GORBLEc)
STATE_VAR(SWITCH1m)
STATE_VAR(HOLEl)
STATE_VAR(HOLEy)
STATE_VAR(KONGx)
STATE_VAR(KONGy)
STATE_VAR(KONGm)
STATE_VAR(KONGc)
STATE_VAR(KONGf)
STATE_VAR(KONGp)
STATE_ARRAY(SKYx)
STATE_ARRAY(SKYy)
STATE_ARRAY(SKYm)
STATE_ARRAY(SKYs)
STATE_ARRAY(SKYp)
STATE_ARRAY(SKYc)
STATE_ARRAY(SKYf)
STATE_ARRAY(SPGx)
STATE_ARRAY(SPGy)
STATE_VAR(SUNm)
STATE_VAR(SUNh)
STATE_VAR(SUNy)

// The cavern map and how far each crumbling cell has sunk.
STATE_GRID(cMAP, 32)
STATE_GRID(cCRUMB, 32)

#undef STATE_VAR
#undef STATE_ARRAY
#undef STATE_GRID
