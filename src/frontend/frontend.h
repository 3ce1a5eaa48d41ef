// SPDX-License-Identifier: GPL-3.0-or-later
// Around the game: loading screen, title with piano and scroller,
// preferences and the attract-mode demo.
#pragma once
#include "data/types.h"

// Title.
extern u8 TITLEwf, TITLEwp;
extern const char SCROLLtext[330];
extern char SCROLLbuff[34];
extern u16 SCROLLpos, PIXELoff;
extern u8 PIXELbuff[2112];
extern const char TPLATEtext[17];
// The title's border: the deep blue at the top of its dusk sky, so the
// picture runs on into the frame round it.
static const u8 TITLE_BORDER = 131;
void Titles();
void TitleSetup();
void TitleSetupExtra();
void DrawTPlate2();
void DrawPobby4(u8 frame);
void Fill1();
void Fill2();
void DoPiano();
void ClearPiano();
void DoTitleScroll();
// The piano phase gives way to the scroller after this many retraces
// without a key; TITLEidle is the retrace count when a key was last seen.
static const u32 TITLE_IDLE_RETRACES = 1200;
extern u32 TITLEidle;
void UpdateScrollBuffer();
void FillPixelBuff();
void DrawScroll();

// Piano.
extern const u8 PIANOkey[32];
extern u8 PIANOkhit[32];
void DrawPiano();
void UpdatePianoKeys();
void ClearPianoKeys();
// The keyboard picture starts on a C: its lowest white key plays MIDI note 36
// (C2) and the 32 white keys reach up to note 89 (F6), room for the title
// tune's range. A sharp lights the white key below it.
static const int PIANO_LOW_NOTE = 36;
// The white key (0..31) that shows a MIDI note, or -1 off the keyboard.
int PianoKeyForNote(int note);
// Sets the flags of the keys of the title tune's notes sounding now.
void LightPianoKeys();

// Preferences.
extern u8 PREFSh1, PREFSh2, PREFSh3;
void DoPrefs();
void SetupPrefs();
void DoPrefsExtra();
void PrefsUpdate();
void PrintSpeed();
void PrintMaps();
void PrintMusic();

// Demo.
void DoDemo();
void DemoSetup();
void RunDemo();
void NextDemo();
void DrawDemoLevel();

// Loading screen.
extern u8 LOADp;
void DoLoading();

// The preferences screen's title and credits block: 19 lines in the small
// font, each with its column, row and colour escapes (`f and the like).
struct PrefsLine {
    u8 col, row;
    const char *text;
};
extern const PrefsLine CREDITSlines[19];
