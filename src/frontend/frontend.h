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
void UpdateScrollBuffer();
void FillPixelBuff();
void DrawScroll();

// Piano.
extern const u8 PIANOkey[32];
extern u8 PIANOkhit[32];
void DrawPiano();
void UpdatePianoKeys();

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
