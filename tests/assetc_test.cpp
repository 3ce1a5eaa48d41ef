// SPDX-License-Identifier: GPL-3.0-or-later
// The asset compiler and the game's own texts: sources compile to the exact
// bytes the loaders expect, faults are reported with their line, and the
// data the build wrote fits the places the game code relies on.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "assetc.h"
#include "data/gfx.h"
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "support/fixture.h"

using assetc::AssetError;
using assetc::Bytes;

namespace {

// Tests of built data read their files from the directory named by GROTTAN_BUILD_DIR. getenv gives
// a null pointer when the variable is unset, and the current directory is used then, so such tests
// pass only when run where the built files lie.
std::string build_dir() {
    const char *b = std::getenv("GROTTAN_BUILD_DIR");
    return b ? b : ".";
}

// Reads a whole file as raw bytes. Binary mode matters because text mode may translate line ends
// on some platforms, which would change both sizes and contents. When the file can't be opened,
// `out` is left as it was and the result is false, so callers wrap the call in ASSERT_TRUE before
// they index into the bytes.
bool slurp(const std::string &path, Bytes &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    out.assign(s.begin(), s.end());
    return true;
}

// The message of the fault a compile raises, or "" when it compiles.
template <class F> std::string fault_of(F f) {
    try {
        f();
    } catch (const AssetError &e) {
        // AssetError is the one type caught. Another exception leaves the helper and fails the
        // running test, so it can't be mistaken for a reported fault.
        return e.what();
    }
    // An empty message contains neither of the fragments a fault case looks for, so a bad source
    // that compiles without complaint fails both of its checks.
    return "";
}

// A small cavern that sets every kind of field.
const char *const kCave =
    "// fixture\n"
    "name \"Test Pit\"\n"
    "border 240\n"
    "background ink=3 paper=17\n"
    "floor ink=4 gfx=0\n"
    "floor2 ink=5 gfx=1 paper=9\n"
    "wall ink=11 gfx=24\n"
    "crumble ink=2 gfx=49\n"
    "deadly1 ink=1 gfx=65\n"
    "deadly2 ink=10 gfx=66\n"
    "conveyor ink=8 gfx=3\n"
    "start x=16 y=104 face=left\n"
    "keygfx 5\n"
    "key x=96 y=112\n"
    "key x=160 y=104 state=2\n"
    "switch x=40 y=112\n"
    "exit x=224 y=104 gfx=7\n"
    "air 200\n"
    "hguard ink=5 x=96 y=40 min=64 max=160 dir=left speed=1 gfx=8 flip=4 anim=6\n"
    "vguard ink=3 x=216 y=8 min=8 max=48 dir=up speed=2 gfx=4\n"
    "map\n"
    "################################\n"
    "#..............................#\n"
    "#..............................#\n"
    "#...................>>>>>>.....#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#.......=======-----~~~xX......#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#..............................#\n"
    "#..............................#\n"
    "################################\n";

// Makes a faulty cavern from a good one by swapping one piece of text. The first match is the one
// replaced, so `from` must be long enough to hit the wanted line. If the fixture changes and
// `from` is gone, the returned text names the missing piece instead of passing the good source on
// unchanged.
std::string with_line(const std::string &src, const std::string &from, const std::string &to) {
    std::string s = src;
    size_t at = s.find(from);
    if (at == std::string::npos) return "fixture line not found: " + from;
    return s.replace(at, from.size(), to);
}

}  // namespace

// ---- graphics grids ---------------------------------------------------------

TEST(AssetcGfx, FramesAndFillsLandInFileOrder) {
    const char *src =
        "// two frames of 3 x 2, then padding\n"
        "size 3 2\n"
        "key . 0\n"
        "key # 0x37\n"
        "key o 5\n"
        "\n"
        "frame first\n"
        "#.o\n"
        "o.#\n"
        "key o 9\n"          // legends may be redefined between frames
        "frame second\n"
        "ooo\n"
        "...\n"
        "fill 3 255\n"
        "size 1 1\n"
        "frame third\n"
        "#\n";
    // The last argument is the total the output must reach: two frames of 3 x 2 give 12 bytes, the
    // fill adds 3 and the 1 x 1 frame adds 1, which makes 16.
    Bytes b = assetc::compile_gfx(src, "t.gfx", 16);
    // 'o' is 5 in the first frame and 9 in the second, so redefining a key must not reach back
    // into rows already read. '#' is never redefined and still gives 0x37 in the last frame, after
    // the size has changed.
    Bytes want = {0x37, 0, 5, 5, 0, 0x37, 9, 9, 9, 0, 0, 0, 255, 255, 255, 0x37};
    EXPECT_EQ(b, want);
}

TEST(AssetcGfx, FaultsNameTheLine) {
    // `size` is the byte total handed to the compiler, `where` the file and line the message must
    // carry, and `what` a fragment of its wording. The two are looked for separately, so the text
    // around them may change freely.
    struct Case { const char *src; long size; const char *where; const char *what; };
    // The line reported is that of the cause where there is one: a frame that runs out of rows is
    // blamed on its `frame` line (3), while a wrong total is reported at the last line (4), once 1
    // byte has been made where 2 were asked for.
    const Case cases[] = {
        {"size 2 1\nkey . 0\nframe a\n...\n", 2, "g.gfx:4:", "2 wide"},
        {"size 2 1\nkey . 0\nframe a\n.z\n", 2, "g.gfx:4:", "'z' is not in the legend"},
        {"size 2 2\nkey . 0\nframe a\n..\n", 4, "g.gfx:3:", "ends early"},
        {"key . 0\nframe a\n.\n", 1, "g.gfx:2:", "before any size"},
        {"size 1 1\nkey . 0\nframe a\n.\n", 2, "g.gfx:4:", "must be 2"},
        {"size 1 1\nkey .. 0\n", 0, "g.gfx:2:", "one character"},
        {"size 1 1\nkey . 256\n", 0, "g.gfx:2:", "0..255"},
        {"size 1 1\nfill 2 x\n", 2, "g.gfx:2:", "not a number"},
        {"size 1 1\nsparkle 2\n", 0, "g.gfx:2:", "unknown line"},
    };
    for (const Case &c : cases) {
        std::string msg = fault_of([&] { assetc::compile_gfx(c.src, "g.gfx", c.size); });
        EXPECT_NE(msg.find(c.where), std::string::npos) << c.src << "\n-> " << msg;
        EXPECT_NE(msg.find(c.what), std::string::npos) << c.src << "\n-> " << msg;
    }
}

// ---- the palette --------------------------------------------------------------

TEST(AssetcPalette, RampsAndColours) {
    // A ramp takes its first and last entry, the two end colours and an optional exponent. Without
    // the exponent the steps are even: entry 17 is one third of the way from 16 to 19, so 63 gives
    // 21 and 30 gives 10.
    Bytes p = assetc::compile_palette("color 3 1 2 3\nramp 16 19 0 0 0 63 30 60\nramp 32 34 0 0 0 60 60 60 2\n", "p");
    // 256 entries of three bytes each. Entry e starts at byte e * 3, which is why colour 3 is
    // found at bytes 9 to 11.
    ASSERT_EQ(p.size(), 768u);
    EXPECT_EQ(p[9], 1); EXPECT_EQ(p[10], 2); EXPECT_EQ(p[11], 3);
    EXPECT_EQ(p[16 * 3], 0);
    EXPECT_EQ(p[17 * 3], 21);  EXPECT_EQ(p[17 * 3 + 1], 10);
    EXPECT_EQ(p[19 * 3], 63);  EXPECT_EQ(p[19 * 3 + 2], 60);
    EXPECT_EQ(p[33 * 3], 15);  // (1/2)^2 of the way
    EXPECT_EQ(p[34 * 3], 60);
    std::string msg = fault_of([] { assetc::compile_palette("color 1 0 0 0\ncolor 2 64 0 0\n", "p.pal"); });
    EXPECT_NE(msg.find("p.pal:2:"), std::string::npos) << msg;
    // A ramp whose first entry lies after its last is a fault, not a ramp run backwards.
    msg = fault_of([] { assetc::compile_palette("ramp 20 10 0 0 0 1 1 1\n", "p.pal"); });
    EXPECT_NE(msg.find("p.pal:1:"), std::string::npos) << msg;
}

// The built palette keeps the entries the game gives fixed roles.
TEST(AssetcPalette, BuiltPaletteHasItsFixedRoles) {
    Bytes p;
    ASSERT_TRUE(slurp(build_dir() + "/gfxdata/palmain", p));
    ASSERT_EQ(p.size(), 768u);
    // A whole-number brightness that weights red, green and blue 3:6:1. With components up to 63
    // the top value is 63 * 10 = 630, the figure expected of white below.
    auto lum = [&](int e) { return p[e * 3] * 3 + p[e * 3 + 1] * 6 + p[e * 3 + 2]; };
    EXPECT_EQ(lum(0), 0);
    EXPECT_EQ(lum(255), 0);
    EXPECT_EQ(lum(7), 630);   // white
    // Groups 1..14 (but the reversed 7) brighten from their low four bits 0
    // to 15, so dimming and the name plate's shade stay readable. Group 6's
    // level 0 (96) is the solar beam's light, which no ramp graphic draws: its
    // ramp starts at level 1.
    for (int g = 1; g <= 14; ++g) {
        // Group 7 is entries 112 to 127, which run from bright to dark. The loop after this one
        // checks them in their own direction.
        if (g == 7) continue;
        // Starting group 6 at 2 makes its first comparison 98 against 97, which keeps entry 96 out
        // of it. Equal neighbours are allowed here, unlike in the fade of group 7, where each step
        // must be strictly darker.
        for (int i = g == 6 ? 2 : 1; i < 16; ++i)
            EXPECT_GE(lum(g * 16 + i), lum(g * 16 + i - 1)) << "group " << g << " step " << i;
    }
    // The end text fades through 127 (black) up to 112 (bright white).
    EXPECT_EQ(lum(127), 0);
    for (int e = 112; e < 127; ++e) EXPECT_GT(lum(e), lum(e + 1)) << e;
    EXPECT_GT(lum(124), 150) << "the version text must stay readable on black";
    // The running colours are all bright and all different.
    for (int e = 240; e <= 254; ++e) {
        EXPECT_GT(lum(e), 100) << e;
        for (int f = 240; f < e; ++f)
            EXPECT_NE(std::memcmp(&p[e * 3], &p[f * 3], 3), 0) << e << " and " << f;
    }
}

// ---- caverns --------------------------------------------------------------------

TEST(AssetcCave, RecordRoundTripsThroughTheLoader) {
    // A compiled cavern is a record of fixed length, 746 bytes. The loader takes the records back
    // to back, so the test builds a level file by repeating this one for each cavern.
    Bytes rec = assetc::compile_cave(kCave, "t.cave");
    ASSERT_EQ(rec.size(), 746u);
    Bytes file;
    for (int c = 0; c < NUM_CAVERNS; ++c) file.insert(file.end(), rec.begin(), rec.end());
    fx_reset();
    loadgame_bytes(file.data(), static_cast<long>(file.size()));

    // Names are padded with spaces to 32 characters, and the byte after them is 0 so that the
    // title can also be used as a C string.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(title[3]), 32), "Test Pit                        ");
    EXPECT_EQ(title[3][32], 0);
    // The map is stored row by row, 32 cells to a row, so index 33 is column 1 of row 1. The
    // checks tie each source character to its code: '#' 3, '.' 0, '=' 1, '-' 2, '~' 4, 'x' 5, 'X'
    // 6 and '>' 7.
    EXPECT_EQ(map[3][0], 3);
    EXPECT_EQ(map[3][33], 0);
    EXPECT_EQ(map[3][7 * 32 + 8], 1);
    EXPECT_EQ(map[3][7 * 32 + 15], 2);
    EXPECT_EQ(map[3][7 * 32 + 20], 4);
    EXPECT_EQ(map[3][7 * 32 + 23], 5);
    EXPECT_EQ(map[3][7 * 32 + 24], 6);
    EXPECT_EQ(map[3][3 * 32 + 20], 7);
    EXPECT_EQ(BORDER[3], 240); EXPECT_EQ(BGink[3], 3); EXPECT_EQ(BGpaper[3], 17);
    EXPECT_EQ(PLAT2ink[3], 5); EXPECT_EQ(PLAT2paper[3], 9); EXPECT_EQ(PLAT2gfx[3], 1);
    EXPECT_EQ(WALLgfx[3], 24); EXPECT_EQ(CRUMBink[3], 2); EXPECT_EQ(KILL2gfx[3], 66);
    // `face=left` is stored as 1. The guardians' `dir=left` and `dir=up` are 1 as well, but for
    // the conveyor 1 means right, so the direction fields don't share one meaning.
    EXPECT_EQ(POBBYsx[3], 16); EXPECT_EQ(POBBYsy[3], 104); EXPECT_EQ(POBBYsd[3], 1);
    // The conveyor comes from its run of cells: '>' carries right.
    EXPECT_EQ(CONVx[3], 160); EXPECT_EQ(CONVy[3], 24); EXPECT_EQ(CONVl[3], 6); EXPECT_EQ(CONVd[3], 1);
    EXPECT_EQ(CONVink[3], 8); EXPECT_EQ(CONVgfx[3], 3);
    EXPECT_EQ(KEYgfx[3], 5);
    // The first key has no `state` in the source and gets 1; the second asks for 2 and keeps it.
    // The switch below gets 1 in the same way.
    EXPECT_EQ(KEYx[3][0], 96); EXPECT_EQ(KEYy[3][0], 112); EXPECT_EQ(KEYs[3][0], 1);
    EXPECT_EQ(KEYs[3][1], 2);
    // Unused slots must be filled in, not left to chance: position 0xFFFF and state 0. Code that
    // walks these tables can tell an empty slot by that position, as the tests further down do.
    for (int k = 2; k < 5; ++k) {
        EXPECT_EQ(KEYx[3][k], 0xFFFF); EXPECT_EQ(KEYy[3][k], 0xFFFF); EXPECT_EQ(KEYs[3][k], 0);
    }
    EXPECT_EQ(SWITCHx[3][0], 40); EXPECT_EQ(SWITCHs[3][0], 1);
    EXPECT_EQ(SWITCHx[3][1], 0xFFFF); EXPECT_EQ(SWITCHs[3][1], 0);
    EXPECT_EQ(EXITx[3], 224); EXPECT_EQ(EXITy[3], 104); EXPECT_EQ(EXITgfx[3], 7);
    EXPECT_EQ(AIR[3], 200);
    EXPECT_EQ(HROBOink[3][0], 5); EXPECT_EQ(HROBOx[3][0], 96); EXPECT_EQ(HROBOy[3][0], 40);
    EXPECT_EQ(HROBOmin[3][0], 64); EXPECT_EQ(HROBOmax[3][0], 160); EXPECT_EQ(HROBOd[3][0], 1);
    EXPECT_EQ(HROBOs[3][0], 1); EXPECT_EQ(HROBOgfx[3][0], 8); EXPECT_EQ(HROBOflip[3][0], 4);
    EXPECT_EQ(HROBOanim[3][0], 6);
    EXPECT_EQ(HROBOx[3][1], 0xFFFF);
    EXPECT_EQ(VROBOink[3][0], 3); EXPECT_EQ(VROBOx[3][0], 216); EXPECT_EQ(VROBOy[3][0], 8);
    EXPECT_EQ(VROBOmin[3][0], 8); EXPECT_EQ(VROBOmax[3][0], 48); EXPECT_EQ(VROBOd[3][0], 1);
    EXPECT_EQ(VROBOs[3][0], 2); EXPECT_EQ(VROBOgfx[3][0], 4);
    // Index 3 is the last of the four guardian slots, so the filling is checked at the far end of
    // the table as well as right after the used slot.
    EXPECT_EQ(VROBOx[3][3], 0xFFFF);
    // The tables written back out give the same bytes: every field sits at
    // its offset.
    std::string back = fx_level_bytes();
    // The sizes must agree before the bytes are compared, or memcmp could read past the end of the
    // shorter buffer.
    ASSERT_EQ(back.size(), file.size());
    EXPECT_EQ(std::memcmp(back.data(), file.data(), file.size()), 0);
}

TEST(AssetcCave, FaultsNameTheLine) {
    // `src` is a std::string here, not a pointer, because with_line returns a temporary. A pointer
    // into it would dangle once the array had been built.
    struct Case { std::string src; const char *where; const char *what; };
    const std::string c = kCave;
    const Case cases[] = {
        {with_line(c, "air 200\n", "air 300\n"), "c.cave:18:", "outside 0..255"},
        {with_line(c, "exit x=224 y=104 gfx=7\n", "exit x=224 y=104 gfx=21\n"), "c.cave:17:", "gfx"},
        {with_line(c, "keygfx 5\n", "keygfx 17\n"), "c.cave:13:", "keygfx"},
        {with_line(c, "wall ink=11 gfx=24\n", "wall ink=11 gfx=104\n"), "c.cave:7:", "gfx"},
        {with_line(c, "start x=16 y=104 face=left\n", "start x=16 y=104 facing=left\n"), "c.cave:12:",
         "unknown field 'facing'"},
        {with_line(c, "hguard ink=5 x=96", "hguard ink=5 x=200"), "c.cave:19:", "between min and max"},
        {with_line(c, "gfx=8 flip=4 anim=6", "gfx=114 flip=4 anim=6"), "c.cave:19:", "past the last"},
        {with_line(c, "#.......=======-----~~~xX......#\n", "#.......=======-----~~~xX.....#\n"), "c.cave:29:",
         "32 cells"},
        {with_line(c, "#.......=======-----~~~xX......#\n", "#.......=======-----~~~xX.....?#\n"), "c.cave:29:",
         "unknown cell '?'"},
        {with_line(c, "#.......=======-----~~~xX......#\n", "#.......=======-----~~~xX..<<..#\n"), "c.cave:11:",
         "more than one conveyor"},
        {with_line(c, "name \"Test Pit\"\n", "name \"A name that is far too long for the plate\"\n"), "c.cave:2:",
         "more than 32"},
        {with_line(c, "air 200\n", "air 200\nair 100\n"), "c.cave:19:", "given twice"},
        {with_line(c, "air 200\n", ""), "c.cave:", "missing 'air'"},
        {with_line(c, "key x=96 y=112\n", "key x=96 y=112\nkey x=1 y=1\nkey x=2 y=2\nkey x=3 y=3\nkey x=4 y=4\n"),
         "c.cave:19:", "more than five keys"},
    };
    for (const Case &k : cases) {
        std::string msg = fault_of([&] { assetc::compile_cave(k.src, "c.cave"); });
        EXPECT_NE(msg.find(k.where), std::string::npos) << k.what << " -> " << msg;
        EXPECT_NE(msg.find(k.what), std::string::npos) << k.what << " -> " << msg;
    }
}

// The built level set: every cavern is closed, and the five caverns with a
// hazard of their own leave room for it where the game code puts it.
TEST(AssetcCave, BuiltCavernsFitTheirHazards) {
    Bytes lev;
    ASSERT_TRUE(slurp(build_dir() + "/set0.lev", lev));
    // 20 caverns of 746 bytes each.
    ASSERT_EQ(lev.size(), 14920u);
    // A field at its place in the file: the air of cavern 1.
    fx_reset();
    loadgame_bytes(lev.data(), static_cast<long>(lev.size()));
    // Compares the loaded value with the raw byte 621 of the second record, which pins both the
    // record length and the field's offset without help from the compiler's own code.
    EXPECT_EQ(AIR[1], lev[746 + 621]);
    // Takes column before row, the reverse of the order in which the map index is built.
    auto cell = [&](int cave, int col, int row) { return map[cave][row * 32 + col]; };
    for (int cave = 0; cave < NUM_CAVERNS; ++cave) {
        int first = cave == 19 ? 8 : 0;   // the last cavern's top lies under its picture
        for (int row = first; row < 16; ++row) {
            // Closed means any cell other than code 0. The kind of cell isn't checked, so a border
            // may be made of something other than wall.
            EXPECT_NE(cell(cave, 0, row), 0) << "cavern " << cave << " row " << row;
            EXPECT_NE(cell(cave, 31, row), 0) << "cavern " << cave << " row " << row;
        }
        for (int col = 0; col < 32; ++col) EXPECT_NE(cell(cave, col, 15), 0) << "cavern " << cave << " col " << col;
        int keys = 0;
        // A key counts when its state is 1 and its slot is in use. The position test keeps an
        // empty slot from passing as a key.
        for (int k = 0; k < 5; ++k) keys += KEYs[cave][k] == 1 && KEYx[cave][k] != 0xFFFF;
        EXPECT_GE(keys, 1) << "cavern " << cave;
    }
    // Cavern 4: the lair column x 120..135 is open from the top to y 103.
    for (int row = 0; row <= 12; ++row)
        for (int col : {15, 16}) EXPECT_EQ(cell(4, col, row), 0) << "lair row " << row;
    // Caverns 7 and 11: the ape's floor, its fall, the wall the switch opens.
    for (int cave : {7, 11}) {
        // Cells 79 and 80 are columns 15 and 16 of row 2, the floor. The same two columns must be
        // open in rows 0 and 1 above it and in rows 3 to 14 below it.
        EXPECT_NE(map[cave][79], 0); EXPECT_NE(map[cave][80], 0);
        // 369 and 401 are column 17 of rows 11 and 12. Both must hold code 3, the code '#'
        // compiles to.
        EXPECT_EQ(map[cave][369], 3); EXPECT_EQ(map[cave][401], 3);
        for (int row : {0, 1}) for (int col : {15, 16}) EXPECT_EQ(cell(cave, col, row), 0);
        for (int row = 3; row <= 14; ++row)
            for (int col : {15, 16}) EXPECT_EQ(cell(cave, col, row), 0) << "cavern " << cave << " row " << row;
        // Both switch slots must be in use, and state 1 is what a switch gets when its source line
        // names no state.
        EXPECT_EQ(SWITCHs[cave][0], 1); EXPECT_EQ(SWITCHs[cave][1], 1);
        EXPECT_NE(HROBOx[cave][1], 0xFFFF) << "the hole lengthens the second guardian's path";
    }
    // Cavern 13: each skylab's four columns are clear down to its landing.
    const int sky_x[3][4] = {{8, 72, 136, 200}, {40, 104, 168, 232}, {24, 88, 152, 216}};
    // The y at which each skylab lands, taken at its top edge. The loop goes 16 pixels further to
    // take in its height: for 72 the last y tested is 80, so rows 0 to 10 must be clear.
    const int sky_land[3] = {72, 56, 32};
    for (int s = 0; s < 3; ++s)
        for (int x : sky_x[s])
            for (int y = 0; y < sky_land[s] + 16; y += 8)
                for (int dx : {0, 15}) EXPECT_EQ(cell(13, (x + dx) / 8, y / 8), 0) << "skylab at x " << x << " y " << y;
    // Cavern 18: the beam enters at column 23, row 0.
    EXPECT_EQ(cell(18, 23, 0), 0);
    EXPECT_EQ(cell(18, 23, 1), 0);
}

// ---- the score and MIDI ------------------------------------------------------------

namespace {
// What a test needs to know of a MIDI file. The starting values can't come from a good file, so a
// field that was never read shows up as wrong. `ok` turns true in one place, at an end-of-track
// event that closes the track exactly; check it before using the rest.
struct MidiRead {
    int format = -1, tracks = -1, ppq = -1;
    int tempos = 0;
    uint32_t tempo_tick = 0xFFFFFFFF, usec = 0;
    std::vector<std::pair<std::string, uint32_t>> markers;
    std::vector<std::pair<uint32_t, Bytes>> events;   // channel messages
    uint32_t end_tick = 0;
    bool ok = false;
};

// An independent reader of what the writer produced (format 0 or 1, no
// running status expected).
MidiRead read_midi(const Bytes &b) {
    MidiRead r;
    // MIDI numbers are big-endian. The top byte is widened to unsigned first, since shifting a set
    // high bit into an int's sign would go wrong.
    auto u32 = [&](size_t i) { return (uint32_t(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]; };
    // 22 bytes are the 14 of the file header plus the 8 that open the first track. With fewer, the
    // fixed offsets below would read past the end.
    if (b.size() < 22 || std::memcmp(b.data(), "MThd", 4) != 0 || u32(4) != 6) return r;
    r.format = (b[8] << 8) | b[9];
    r.tracks = (b[10] << 8) | b[11];
    r.ppq = (b[12] << 8) | b[13];
    if (std::memcmp(&b[14], "MTrk", 4) != 0) return r;
    // The track's length must reach exactly to the end of the file, so a second track or stray
    // bytes after the first end the reading with `ok` still false.
    size_t i = 22, end = 22 + u32(18);
    if (end != b.size()) return r;
    uint32_t tick = 0;
    while (i < end) {
        uint32_t d = 0;
        // Times between events are stored seven bits to a byte, high bits first, with the top bit
        // set on all but the last byte. 0x83 0x00 gives (3 << 7) | 0 = 384 ticks. The condition
        // looks at the byte just used and then steps past it.
        do d = (d << 7) | (b[i] & 0x7F); while (b[i++] & 0x80);
        tick += d;
        uint8_t st = b[i++];
        if (st == 0xFF) {
            // The length is read as a single byte, which holds for meta events shorter than 128
            // bytes. Longer ones would need the variable-length form used for the times.
            uint8_t type = b[i++], len = b[i++];
            if (type == 0x51) { ++r.tempos; r.tempo_tick = tick; r.usec = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2]; }
            if (type == 0x06) r.markers.push_back({std::string(b.begin() + long(i), b.begin() + long(i + len)), tick});
            if (type == 0x2F) { r.end_tick = tick; r.ok = i + len == end; return r; }
            i += len;
        } else if ((st & 0xF0) == 0xC0) {
            // A program change carries one data byte, while the note messages in the next branch
            // carry two. Taking the wrong count would put the reader out of step for the rest of
            // the track.
            r.events.push_back({tick, {st, b[i]}});
            i += 1;
        } else if ((st & 0x80) && (st & 0xF0) != 0xF0) {
            r.events.push_back({tick, {st, b[i], b[i + 1]}});
            i += 2;
        } else {
            // A data byte where a status byte should stand, or a system message, stops the reader.
            // `ok` is still false, so the test reports it.
            return r;
        }
    }
    return r;
}
}  // namespace

TEST(AssetcScore, NotesChordsRepeatsAndMarkers) {
    const char *src =
        "tempo 150\n"
        "section 4\n"
        "voice ch=2 prog=5 vel=100 gate=50\n"
        "  c4:q e4+g4:e. r:s r:h | ( a4:h )x2 |\n"
        "section 7\n"
        "voice ch=10\n"
        "  kick:e3 snare hat\n";
    // Covers a chord, a dotted note, rests, a repeat and bar lines in one section, and drum names
    // with triplets in the other. A duration carries on to the notes after it, so `snare` and
    // `hat` are triplet eighths like `kick`.
    assetc::Tune t = assetc::compile_score(src, "s");
    MidiRead m = read_midi(assetc::write_midi(t));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.format, 0);
    EXPECT_EQ(m.tracks, 1);
    EXPECT_EQ(m.ppq, 96);
    EXPECT_EQ(m.tempos, 1);
    EXPECT_EQ(m.tempo_tick, 0u);
    // Microseconds per quarter note: 60,000,000 / 150.
    EXPECT_EQ(m.usec, 400000u);
    ASSERT_EQ(m.markers.size(), 2u);
    EXPECT_EQ(m.markers[0], (std::pair<std::string, uint32_t>("section 4", 0)));
    // Section 4 lasts two bars.
    EXPECT_EQ(m.markers[1], (std::pair<std::string, uint32_t>("section 7", 2 * 384)));
    // Program, then: c4 at 0 (48 ticks at gate 50), e4 and g4 together at 96
    // for half a dotted eighth, the repeated a4 at 384 and 576.
    std::vector<std::pair<uint32_t, Bytes>> want = {
        {0, {0xC1, 5}},
        {0, {0x91, 60, 100}}, {48, {0x81, 60, 64}},
        {96, {0x91, 64, 100}}, {96, {0x91, 67, 100}}, {132, {0x81, 64, 64}}, {132, {0x81, 67, 64}},
        {384, {0x91, 69, 100}}, {480, {0x81, 69, 64}},
        {576, {0x91, 69, 100}}, {672, {0x81, 69, 64}},
        // drums: triplet eighths of 32 ticks sounding 28, kick 36, snare 38,
        // hat 42; the section is rounded up to a whole beat
        {768, {0x99, 36, 90}}, {796, {0x89, 36, 64}},
        {800, {0x99, 38, 90}}, {828, {0x89, 38, 64}},
        {832, {0x99, 42, 90}}, {860, {0x89, 42, 64}},
    };
    EXPECT_EQ(m.events, want);
    EXPECT_EQ(m.end_tick, 768u + 96u);
}

TEST(AssetcScore, FaultsNameTheLine) {
    struct Case { const char *src; const char *where; const char *what; };
    // In the third case three quarter notes fill 288 of the bar's 384 ticks when the '|' comes,
    // which is what makes it a fault. An open '(' is reported on the line where the source ends.
    const Case cases[] = {
        {"section 0\nvoice ch=1\n  c4:q h4\n", "s:3:", "not a note: 'h4'"},
        {"section 0\nvoice ch=1\n  c4:x\n", "s:3:", "unknown duration"},
        {"section 0\nvoice ch=1\n  c4:q d4 e4 |\n", "s:3:", "not on a bar"},
        {"section 0\nvoice ch=1\n  ( c4:q\n", "s:3:", "still open"},
        {"section 0\nvoice ch=1\n  c4:q )\n", "s:3:", "without '('"},
        {"section 0\nvoice prog=3\n", "s:2:", "ch=1..16"},
        {"section 0\n  c4:q\n", "s:2:", "outside a voice"},
        {"tempo 120\nsection 0\ntempo 90\n", "s:3:", "one tempo"},
        {"section 1\nvoice ch=1\n c4\nsection 1\n", "s:4:", "given twice"},
    };
    for (const Case &c : cases) {
        std::string msg = fault_of([&] { assetc::compile_score(c.src, "s"); });
        EXPECT_NE(msg.find(c.where), std::string::npos) << c.src << " -> " << msg;
        EXPECT_NE(msg.find(c.what), std::string::npos) << c.src << " -> " << msg;
    }
}

// The built tune has every section the game asks for, in the agreed order,
// and the ending lasts until the last page of the end text has stood.
TEST(AssetcScore, BuiltTuneSections) {
    Bytes b;
    ASSERT_TRUE(slurp(build_dir() + "/game.mid", b));
    MidiRead m = read_midi(b);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.tempos, 1);
    EXPECT_EQ(m.tempo_tick, 0u);
    // Markers are matched by position, so the order in the file counts, and it isn't numerical.
    // The indices used further down (3 to 6) refer to this list.
    const char *order[] = {"section 0", "section 9", "section 22", "section 13", "section 18", "section 32",
                           "section 17"};
    ASSERT_EQ(m.markers.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m.markers[i].first, order[i]);
        EXPECT_EQ(m.markers[i].second % static_cast<uint32_t>(m.ppq), 0u) << order[i] << " off the beat";
        if (i) {
            EXPECT_GT(m.markers[i].second, m.markers[i - 1].second);
        }
    }
    // Seconds per tick. One figure serves for the whole tune because there is a single tempo, set
    // at tick 0, as checked above.
    double tick_s = m.usec / 1e6 / m.ppq;
    double ending = (m.markers[6].second - m.markers[5].second) * tick_s;
    // The ending runs from the marker of section 32 to that of section 17. The limit is in
    // sixtieths of a second: 6980 of them are about 116.3 seconds.
    EXPECT_GE(ending * 60.0, 6980.0);
    double closing = (m.end_tick - m.markers[6].second) * tick_s;
    EXPECT_GT(closing, 0.5);
    EXPECT_LT(closing, 10.0);
    // The title piece is for piano (program 0) within the keyboard's range.
    uint32_t from = m.markers[3].second, to = m.markers[4].second;
    int notes = 0;
    for (auto &e : m.events) {
        if (e.first < from || e.first >= to) continue;
        if ((e.second[0] & 0xF0) == 0xC0) {
            EXPECT_EQ(e.second[1], 0);
        }
        if ((e.second[0] & 0xF0) == 0x90) {
            ++notes;
            EXPECT_GE(e.second[1], 41);
            EXPECT_LE(e.second[1], 96);
        }
    }
    // Without a count, a section with no notes at all would pass, since the range checks in the
    // loop would never run.
    EXPECT_GT(notes, 32);
}

// ---- samples and the whole build ------------------------------------------------

TEST(AssetcBuild, EveryOutputAtItsSize) {
    for (const GfxFile &g : gfx_files) {
        Bytes b;
        ASSERT_TRUE(slurp(build_dir() + "/" + g.path, b)) << g.path;
        // The expected size comes from the game's own table of graphics files, so the table and
        // the built file have to change together.
        EXPECT_EQ(static_cast<long>(b.size()), g.size) << g.path;
    }
    Bytes lev;
    ASSERT_TRUE(slurp(build_dir() + "/set0.lev", lev));
    EXPECT_EQ(lev.size(), 14920u);
    // The samples: RIFF WAVE, PCM mono at 22050 Hz, of a sensible length.
    struct Wav { const char *name; double min_s, max_s; };
    for (const Wav &w : {Wav{"pick.wav", 0.1, 0.6}, Wav{"jump.wav", 0.06, 0.08}, Wav{"die.wav", 0.4, 1.5}}) {
        Bytes b;
        ASSERT_TRUE(slurp(build_dir() + "/" + w.name, b)) << w.name;
        // 44 bytes is the header of a plain WAV file with nothing but a format and a data chunk.
        // The check also keeps the fixed offsets below inside the buffer.
        ASSERT_GE(b.size(), 44u) << w.name;
        EXPECT_EQ(std::memcmp(&b[0], "RIFF", 4), 0) << w.name;
        EXPECT_EQ(std::memcmp(&b[8], "WAVE", 4), 0) << w.name;
        EXPECT_EQ(b[20] | (b[21] << 8), 1) << w.name << " is not PCM";
        EXPECT_EQ(b[22] | (b[23] << 8), 1) << w.name << " is not mono";
        EXPECT_EQ(b[24] | (b[25] << 8) | (b[26] << 16), 22050) << w.name;
        // Two bytes per sample after the header, at 22050 samples a second. A jump of 0.07 seconds
        // is about 1540 samples, or 3090 bytes of data.
        double secs = (b.size() - 44) / 2.0 / 22050.0;
        EXPECT_GE(secs, w.min_s) << w.name;
        EXPECT_LE(secs, w.max_s) << w.name;
    }
}

TEST(AssetcSamples, ShapesOfTheThreeSounds) {
    // Counts changes of sign among samples a to b - 1, with zero taken as positive. A steady tone
    // crosses twice per cycle, so crossings divided by seconds and then by 2 estimate its pitch in
    // hertz: 2000 a second mean 1000 Hz.
    auto crossings = [](const std::vector<int16_t> &s, size_t a, size_t b) {
        int n = 0;
        for (size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    auto peak = [](const std::vector<int16_t> &s) {
        int p = 0;
        // The sample is widened to int before abs, so that -32768 has a positive counterpart and
        // std::max sees two values of one type.
        for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
        return p;
    };
    std::vector<int16_t> pick = assetc::synth_pick(), jump = assetc::synth_jump(), die = assetc::synth_die();
    for (auto *s : {&pick, &jump, &die}) {
        EXPECT_GT(peak(*s), 8000);
        EXPECT_LT(std::abs(static_cast<int>(s->back())), 2000) << "a sound must fade out, not click";
    }
    // The chime is bright: well above 1 kHz.
    EXPECT_GT(crossings(pick, 0, pick.size() / 3) / (pick.size() / 3.0 / 22050) / 2, 1000.0);
    // The blip sits at a middle pitch, so 0.6 to 3 times it stays pleasant.
    double blip_hz = crossings(jump, 0, jump.size()) / (jump.size() / 22050.0) / 2;
    EXPECT_GT(blip_hz, 200.0);
    EXPECT_LT(blip_hz, 700.0);
    // The death sound falls.
    size_t q = die.size() / 4;
    // Compares the first quarter with the third. Both are equally long, so the counts stand for
    // pitch directly, and the start must have more than twice the crossings of the later part. The
    // last quarter is left out.
    EXPECT_GT(crossings(die, 0, q), 2 * crossings(die, 2 * q, 3 * q));
}

// ---- the game's texts -------------------------------------------------------------------

TEST(GameTexts, CreditsBlockMatchesItsLayout) {
    // `visible` counts the characters that take up a cell, and `codes` lists the colour letters in
    // the order they appear. Together they let the wording change as long as the space it fills
    // and its colouring stay the same.
    struct Row { int row, col, visible; const char *codes; };
    const Row table[19] = {
        {2, 24, 10, "f"},        {3, 23, 18, "geg"},      {4, 10, 43, "geg"},     {5, 7, 49, "gefgfg"},
        {6, 18, 28, "gefg"},     {8, 7, 47, "dgdefe"},    {9, 7, 48, "defe"},     {10, 7, 48, "defdgdfe"},
        {11, 7, 48, "defe"},     {13, 3, 57, "d"},        {15, 3, 58, "fde"},     {16, 3, 58, "fde"},
        {17, 3, 58, "fde"},      {19, 3, 58, "fde"},      {20, 3, 58, "fde"},     {21, 3, 58, "fde"},
        {22, 5, 54, "c"},        {24, 13, 37, "f"},       {25, 4, 56, "e"},
    };
    for (int i = 0; i < 19; ++i) {
        const PrefsLine &l = CREDITSlines[i];
        EXPECT_EQ(l.row, table[i].row) << i;
        EXPECT_EQ(l.col, table[i].col) << i;
        std::string codes;
        int visible = 0;
        const char *s = l.text;
        ASSERT_EQ(s[0], '`') << "line " << i << " starts with a colour code";
        for (; *s; ++s) {
            if (*s == '`') {
                ++s;
                ASSERT_NE(*s, 0) << "line " << i << " ends in an escape";
                codes += *s;
                ASSERT_NE(s[1], 0) << "line " << i << ": nothing after its last colour code";
            } else {
                unsigned char c = static_cast<unsigned char>(*s);
                EXPECT_TRUE(c >= 32 && c <= 127) << "line " << i << " character " << int(c);
                ++visible;
            }
        }
        EXPECT_EQ(visible, table[i].visible) << "line " << i << ": " << l.text;
        EXPECT_EQ(codes, table[i].codes) << "line " << i << ": " << l.text;
        // The screen is 64 columns wide. The colour codes are already left out of `visible`, so
        // the sum is the column just after the text.
        EXPECT_LE(l.col + visible, 64) << "line " << i << " runs off the screen";
    }
    EXPECT_STREQ(CREDITSlines[0].text, "`fGrottan PC");
}

TEST(GameTexts, EndTextScrollerAndPlate) {
    int blank = 0;
    // The end text is 87 lines of 32 characters with no separators between them, so a character
    // too many or too few would shift all that follows.
    for (int line = 0; line < 87; ++line) {
        bool all_space = true;
        for (int c = 0; c < 32; ++c) {
            u8 ch = EndText[line * 32 + c];
            EXPECT_TRUE(ch >= 32 && ch <= 127) << "line " << line << " column " << c;
            all_space &= ch == ' ';
        }
        blank += all_space;
    }
    EXPECT_EQ(blank, 28);
    // Every page shows something.
    for (int page = 0; page < 29; ++page) {
        bool any = false;
        for (int i = page * 96; i < page * 96 + 96; ++i) any |= EndText[i] != ' ';
        EXPECT_TRUE(any) << "page " << page;
    }

    EXPECT_EQ(std::strlen(SCROLLtext), 329u);
    for (int i = 0; i < 329; ++i) {
        unsigned char c = static_cast<unsigned char>(SCROLLtext[i]);
        EXPECT_TRUE(c >= 32 && c <= 127) << i;
        // The text opens with 34 spaces, one more than the 33 characters of the window described
        // below.
        if (i < 34) {
            EXPECT_EQ(c, ' ') << i;
        }
        // The last window (289..321) shows only dots and spaces.
        if (i >= 289) {
            EXPECT_TRUE(c == ' ' || c == '.') << i;
        }
    }
    EXPECT_NE(std::string(SCROLLtext).find("GROTTAN"), std::string::npos);
    EXPECT_NE(std::string(SCROLLtext).find("THE GROTTAN DEVELOPERS"), std::string::npos);
    EXPECT_NE(std::string(SCROLLtext).find("20 LETHAL CAVERNS"), std::string::npos);

    EXPECT_EQ(std::strlen(TPLATEtext), 16u);
    EXPECT_EQ(static_cast<unsigned char>(TPLATEtext[0]), 127);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(TPLATEtext[i] >= '0' && TPLATEtext[i] <= '9') << "a year after the sign";
}

// Every guardian, key and deadly plant the ending and the credits speak of is
// one that some cavern holds: a cavern made over must not leave the closing
// story telling of things the player never met.
TEST(GameTexts, EndingAndCreditsNameWhatTheCavernsHold) {
    Bytes lev;
    ASSERT_TRUE(slurp(build_dir() + "/set0.lev", lev));
    fx_reset();
    loadgame_bytes(lev.data(), static_cast<long>(lev.size()));
    // Some guardian of a kind, by its first frame and the last of its design.
    auto guard = [](const u16 (*xs)[4], const u16 (*gfx)[4], int first, int last) {
        for (int c = 0; c < NUM_CAVERNS; ++c)
            for (int i = 0; i < 4; ++i)
                if (xs[c][i] != 0xFFFF && gfx[c][i] >= first && gfx[c][i] <= last) return true;
        return false;
    };
    auto hguard = [&](int first, int last) { return guard(HROBOx, HROBOgfx, first, last); };
    // Vertical guardians are matched on their first frame alone, where the horizontal ones are
    // given a range of frames.
    auto vguard = [&](int first) { return guard(VROBOx, VROBOgfx, first, first); };
    // A cavern has one graphic for all its keys, so it's enough that its first key slot is in use.
    auto key = [](int design) {
        for (int c = 0; c < NUM_CAVERNS; ++c)
            if (KEYgfx[c] == design && KEYx[c][0] != 0xFFFF) return true;
        return false;
    };
    // Looks for a cell code in the maps. With a graphics table, a cavern counts only when that
    // table gives it the wanted block; with nullptr the block is ignored and each cavern's 512
    // cells are searched.
    auto cells = [](u8 code, const u8 *gfx, int block) {
        for (int c = 0; c < NUM_CAVERNS; ++c)
            if (!gfx || gfx[c] == block)
                for (int i = 0; i < 512; ++i)
                    if (map[c][i] == code) return true;
        return false;
    };
    // Caverns have two deadly cells, code 5 with its graphic in KILL1gfx and code 6 with its own
    // in KILL2gfx. A plant may be set as either, so both pairs are tried, each code with its own
    // table.
    auto deadly = [&](int block) { return cells(5, KILL1gfx, block) || cells(6, KILL2gfx, block); };

    // The texts as one line of words: the ending's lines and the credits
    // without their colour codes, runs of spaces made one.
    std::string all(reinterpret_cast<const char *>(EndText), sizeof EndText);
    for (const PrefsLine &l : CREDITSlines) {
        // Keeps the last word of one text from running into the first word of the next.
        all += ' ';
        for (const char *s = l.text; *s; ++s) {
            // Steps onto the colour letter, and the loop's own step then passes it. The test of
            // s[1] stops a lone backtick at the end from carrying the pointer past the closing
            // zero.
            if (*s == '`' && s[1]) ++s;
            else all += *s;
        }
    }
    std::string words;
    for (char c : all)
        if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;

    struct Claim { const char *words; bool held; };
    // `held` is worked out while the array is built, so the level set must be loaded before this
    // point.
    const Claim claims[] = {
        {"tin robots", hguard(0, 7)},
        {"ducks", hguard(16, 23)},
        {"walking teapots", hguard(8, 15)},
        {"saucers", hguard(84, 87)},
        {"crabs", hguard(88, 91)},
        {"tortoises", hguard(104, 107)},
        {"bats that rise and fall", vguard(0)},
        {"spiders that hang on threads", vguard(4)},
        {"lanterns", vguard(16)},
        {"a coin", key(3)},
        {"a bell", key(4)},
        {"an acorn", key(16)},
        {"a feather", key(14)},
        {"a moon", key(9)},
        {"a daisy", key(7)},
        {"an apple", key(12)},
        {"thorns", deadly(65)},
        {"brambles", deadly(81)},
        {"flames", deadly(72)},
        {"belts", cells(7, nullptr, 0)},
        {"floors that crumbled", cells(4, nullptr, 0)},
    };
    for (const Claim &c : claims) {
        // The check runs both ways. A phrase dropped from the texts fails here, so the list can't
        // go on vouching for words nobody reads, and a thing no cavern holds fails on the next
        // line.
        EXPECT_NE(words.find(c.words), std::string::npos) << "the texts no longer say \"" << c.words << "\"";
        EXPECT_TRUE(c.held) << "the texts speak of " << c.words << ", which no cavern holds";
    }
}
