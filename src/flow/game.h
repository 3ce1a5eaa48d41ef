// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state machine, its frame of play and the sequences around it.
#pragma once
#include "data/types.h"

extern u8 MODE;                 // 0 title, 1 demo, 2 game, 3 loading screen
extern u8 GAMEm;                // 0 set up, 1 play, 2 died, 3 cavern done, 4 game over, 5 ending
extern u8 LEVEL;                // current cavern 0..19
extern u32 SCORE, EXTRA, EXTRAdelta, HISCORE;
extern u16 LIVES;
extern u8 LIVESf, LIVESp;
extern u8 SPEED, PAUSE, MUSICon, MUSICtype, KWARN, VidMode;
extern u8 EXTRAm, EXTRAc;
extern u8 CHEAT, CHEATp, CHEATh;
extern u8 OVERm, OVERp, OVERink;
extern u16 BOOTy;
extern u8 LASTm, LASTp, TEXTm, TEXTink, TEXTpoint;
extern u16 LASTc, TEXTpause;
// Passes the ending's last page has stood while no tune is playing.
extern u16 LASTpagec;
extern u8 TITLEm, DEMOm, DEMOp, PREFSm;
extern s32 cheat_lives;
// Frames of play since the cavern was (re)started: 0 during the set-up
// step, then one more at the start of every PlayGame call that is not paused.
extern u32 PLAYframe;

// Game (frame of play, death, cavern completion, extra life, pause, music).
void DoGame();
void GameSetup();
// The first cavern, no score, the lives a game starts with, the first extra
// life at 10,000 points.
void ResetGameCounters();
void PlayGame();
void DrawLevel();
// The full redraw of a cavern start, with or without the miner's first step
// (the demo has no miner).
void DrawCavernStart(int with_miner);
// Its two halves, around the first steps: the cavern with its furniture and
// the air bar's background; then the exit over the guardians, the air, the
// scores and the lives.
void DrawCavernScene();
void DrawStartPanel();
void Killed();
void DoDeath();
void LevelDone();
void LevelDoneExtra();
// The eight white flashes and the air counted into the score, 9 points a
// pass, of a completed cavern (and of the last one, before the ending).
void FlashAndCountAir();
void ExtraLife();
void DoExtra1();
void DoExtra2();
void RotPal2();
void CheckPause();
void CheckMusic();
void StartGameTune();       // the two steps every cavern start ends with
void RestartCavern();       // CopyLevelInfo, then the steps of DrawLevel

// Cheat mode.
extern const u8 CHEATkey[6];
void CheckCheat();
void DoCheat();
void ChangeLevelCheat();

// Game over.
void GameOver();
void OverSetup();
void DoBoot();
void DoOverText();
void GameText1();
void DrawOver(int x, int y, int image);
void DrawPobby2();

// Ending.
extern const u8 EndText[2784];
extern const u16 EndPause[87];
extern const u16 WINDOW[16];
// The game goes into the ending sequence from its first step.
void StartEnding();
void LastExit();
void LastFirst();
void LastFade();
void LastClear();
void LastBit();
void DrawHouse();
void DrawWindow(int image);
void DoText();
void FadeUpText();
void PauseText();
void FadeDownText();
