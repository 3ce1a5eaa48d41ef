// SPDX-License-Identifier: GPL-3.0-or-later
// The miner: movement, jumping, falling, conveyors, and what he touches.
#pragma once
#include "data/types.h"

extern const u16 cPOBBYjp[18];

void DoPobby();
int GetPobbyInput();
void DoPobbyLeft();
void DoPobbyRight();
void DoPobbyJump();
void DoPobbyFall();
void CheckPobbyFall();

// Conveyors.
int CheckPobbyConv();
void DoOnConv(int a);
void DoConvLeft(int a);
void DoConvRight(int a);
void DoPobbyLeftConv();
void DoPobbyRightConv();
void DoPobbyJumpConv();

// Cavern interactions.
int CheckPobbyKillBlock();
void CheckCrumb();
void DoCrumb();
void CheckKeys();
void CheckExit();
void CheckSwitches();
