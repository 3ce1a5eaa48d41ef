// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing: text, the cavern and its furniture, the status panel, sprites.
#pragma once
#include "data/types.h"

// ---- text ------------------------------------------------------------------
extern u8 INK, PAPER;
void FontPrint(int col, int row, const char *text);
// Shades the pixels already on the screen instead of laying paper, so the background has to be
// drawn first.
void FontPrint2(int col, int row, const char *text);
void ShowSix(int col, int row, u32 value);
void FontPrintSmall(int col, int row, const char *text);

// ---- cavern ----------------------------------------------------------------
extern const u8 bright[16], bright2[16];
void DrawCurrentLevel();
void DrawBlock(int col, int row, int gfx, int ink);
void DrawBGBlock(int col, int row);
// Each call also moves cCONVf one frame on or back, so the number of calls sets the belt's speed.
void DrawConv();
void DrawConvBlock(int x, int y, u8 gfx, u8 frame);
void DrawExit();
void DrawKeys();
void DrawKeyBlock(int x, int y, u8 gfx, u8 shade);
void DrawSwitches();
void DrawSwitchBlock(int x, int y, int glyph);
void DrawTPlate();
void DrawFinal();
void DrawSun();
void DoSun();
void RemoveSun();

// ---- status panel ------------------------------------------------------------
void DrawAirBG();
void DrawAir();
void DrawLives();
void DrawBoot(int x, int y);
void PrintScore();
void PrintHighScore();

// ---- sprites and the collision mask --------------------------------------------
void GetPobbyBG(int x, int y);
// Returns 1 when a sprite pixel meets a non-zero mask byte, even where that pixel stays hidden
// because the screen there is not cBGpaper.
int DrawPOBBY(int x, int y, int frame);
void PutPobby();
// Puts back the block saved in the current slot, and does nothing while that slot's x is NONE16.
void RemovePobby();
void ClearPobbyCol();
