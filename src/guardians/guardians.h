// SPDX-License-Identifier: GPL-3.0-or-later
// Patrolling guardians and the special hazards of five caverns.
#pragma once
#include "data/types.h"

void DoHRobo();
void DoVRobo();
void DoSpecialRobo();
void RemoveHRobo();
void RemoveVRobo();
// Erases every guardian and hazard where it was last drawn.
void RemoveGuardians();
void DrawHRobo(u16 x, u16 y, u8 frame, u8 ink);
void DrawVROBO(u16 x, u16 y, u8 frame, u8 ink);

// Lair guardian (cavern 4).
void DoGorble();
void DrawGORBLE(u16 x, u16 y, u8 ink);
void RemoveGorble();

// Ape caverns (7 and 11).
void DoLevelSeven();
void DoHole();
void DoKongStood();
void DoKongFall();
void DrawKONG(u16 x, u16 y, u8 frame, u8 bank);
void RemoveKong();

// Skylabs (cavern 13).
void DoLevelThirteen();
void DrawSky(u16 x, u16 y, u8 frame, u8 bank);
void RemoveSky();

// Solar beam (cavern 18).
void FindSPG();
int SPGCheckRobo(u16 X, u16 Y);
void DoSPG();
void CheckSPG();
void RemoveSPG();
void DrawSPGBlock(u16 X, u16 Y);

// Shared sprite work of every guardian. Draws frame `frame` of a graphics
// array of `size` bytes at (x, y): each non-zero byte p becomes colour
// (p + add) mod 256 and marks the collision mask. A frame that does not lie
// wholly inside the array is not drawn at all; pixels off the play screen
// and mask bytes off the cavern are skipped.
void DrawGuardianFrame(const u8 *gfx, long size, unsigned frame, u16 x, u16 y, int add);
// Fills a w x h box with the cavern's paper, pixel by pixel, skipping
// whatever lies off the play screen.
void FillPaperBox(u16 x, u16 y, int w, int h);
