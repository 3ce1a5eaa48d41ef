// SPDX-License-Identifier: GPL-3.0-or-later
// The level-set checker: a small valid set, then one fault at a time, each
// of which must be reported as an error naming the cavern and the field.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include "support/child.h"
#include "validate.h"

namespace {

// Feeds the level-set checker byte images built in memory. One builder makes a set that must pass
// without errors; the fault table then spoils a fresh copy of it for each entry and looks for the
// expected message. Further tests cover warnings, a file one byte short, the built caverns and,
// through a child process, the command-line tool on endless input. Fields are addressed by their
// byte offset in a cavern's record, so the offsets here must agree with the level file layout.
const int RECORD = 746;
using Set = std::vector<unsigned char>;

// Low byte first, as in the level file: 236 is stored as 236, 0 and the empty mark 0xFFFF as 255,
// 255.
void put16(unsigned char *r, int off, unsigned v) {
    r[off] = v & 0xFF;
    r[off + 1] = (v >> 8) & 0xFF;
}

// Twenty walled boxes with a floor along the bottom, one key and the exit on
// it, the miner at the left; the special caverns shaped for their hazards.
Set valid_set() {
    // 20 * 746 = 14920 bytes. Whatever is not written below stays 0, so a field a fault depends on
    // has to be set by that fault.
    Set s(20 * RECORD, 0);
    for (int n = 0; n < 20; ++n) {
        unsigned char *r = &s[n * RECORD];
        for (int i = 0; i < 512; ++i) {
            int row = i / 32, col = i % 32;
            r[i] = (row == 0 || row == 15 || col == 0 || col == 31) ? 3 : 0;
        }
        std::string title = "          Test Box " + std::to_string(n);
        // Padding to 32 characters leaves byte 544, the last of the 33-byte title field, at 0 as
        // its terminator.
        title.resize(32, ' ');
        for (int k = 0; k < 32; ++k) r[512 + k] = static_cast<unsigned char>(title[k]);
        put16(r, 569, 32);   // the miner stands on the bottom floor
        put16(r, 571, 104);
        // Empties all five key slots, x from 580 and y from 590. The lines after it fill slot 0
        // again, so they must stay behind the loop.
        for (int k = 0; k < 5; ++k) put16(r, 580 + 2 * k, 0xFFFF), put16(r, 590 + 2 * k, 0xFFFF);
        put16(r, 580, 100);
        put16(r, 590, 104);
        r[601] = 1;
        for (int k = 0; k < 2; ++k) put16(r, 606 + 2 * k, 0xFFFF), put16(r, 610 + 2 * k, 0xFFFF);
        put16(r, 616, 200);
        put16(r, 618, 104);
        r[621] = 200;
        // An x of 65535 empties a guardian slot: four horizontal ones from 630, four vertical ones
        // from 694.
        for (int k = 0; k < 4; ++k) put16(r, 630 + 2 * k, 0xFFFF), put16(r, 694 + 2 * k, 0xFFFF);
    }
    // The lair column opens into the roof; the skylabs and the beam come in
    // through it too.
    s[4 * RECORD + 15] = s[4 * RECORD + 16] = 0;
    // The column pairs 7-8, 15-16 and 23-24 keep their roof; the gaps between are open. Skylab 0
    // falls at x 72, which is column 9, inside the gap from 9 to 14.
    for (int col = 1; col <= 30; ++col)
        if (col != 7 && col != 8 && col != 15 && col != 16 && col != 23 && col != 24) s[13 * RECORD + col] = 0;
    s[18 * RECORD + 23] = 0;
    for (int n : {7, 11}) {
        unsigned char *r = &s[n * RECORD];
        // Cells 79 and 80 are row 2, columns 15 and 16 (2 * 32 + 15 = 79): the ledge right under
        // an ape 16 pixels high at (120, 0).
        r[79] = r[80] = 1;
        // Column 17 of rows 11 and 12, the two wall cells that the first switch opens.
        r[369] = r[401] = 3;
        for (int k = 0; k < 2; ++k) put16(r, 606 + 2 * k, 40 + 16 * k), put16(r, 610 + 2 * k, 112), r[614 + k] = 1;
        // The second guardian walks up to the wall.
        r[623] = 2;
        // Slot 1 lies one word further on in each table, so its x is at 630 + 2 = 632. At y 88 the
        // guardian fills rows 11 and 12, the same rows as the wall at cells 369 and 401.
        put16(r, 632, 48);
        put16(r, 640, 88);
        put16(r, 648, 40);
        put16(r, 656, 100);
        r[667] = 1;
        r[679] = 4;
        r[683] = 6;
    }
    return s;
}

// Drops the warnings, so a test can demand no errors while dubious values are still reported.
std::vector<LevelFinding> errors_of(const Set &s) {
    std::vector<LevelFinding> e;
    for (const LevelFinding &f : validate_level_set(s.data(), s.size()))
        if (f.error) e.push_back(f);
    return e;
}

std::string joined(const std::vector<LevelFinding> &fs) {
    std::string t;
    for (const LevelFinding &f : fs) t += f.text + "\n";
    return t;
}

// One way to break the valid set. The function receives the start of the cavern's record, not of
// the whole set, and the message need only be part of the reported text.
struct Fault {
    const char *what;
    int cavern;
    std::function<void(unsigned char *)> spoil;
    const char *message;
};

}  // namespace

// The fault test below accepts additional errors beside the expected one, so only this test shows
// that the starting set has none.
TEST(Validate, TheSmallSetIsAccepted) {
    std::vector<LevelFinding> e = errors_of(valid_set());
    EXPECT_TRUE(e.empty()) << joined(e);
}

TEST(Validate, EachFaultIsNamedWithItsCavernAndField) {
    // Several values are the first ones out of range, to catch a limit that is off by one: block
    // 104 when blocks run from 0 to 103, x 241 when a 16-pixel picture fits up to 256 - 16 = 240,
    // y 113 when it fits up to 128 - 16 = 112.
    const Fault faults[] = {
        {"floor block", 2, [](unsigned char *r) { r[550] = 104; }, "cavern 2 (Test Box 2): PLAT1gfx = 104 is past the 104 blocks"},
        {"deadly block", 3, [](unsigned char *r) { r[565] = 200; }, "KILL2gfx = 200 is past the 104 blocks"},
        {"belt", 0, [](unsigned char *r) { r[568] = 10; }, "CONVgfx = 10 is past the 10 conveyor sets"},
        {"exit picture", 0, [](unsigned char *r) { r[620] = 21; }, "EXITgfx = 21 is past the 21 exits"},
        {"key picture", 0, [](unsigned char *r) { r[600] = 17; }, "KEYgfx = 17 is past the 17 keys"},
        {"guardian frames", 5,
         [](unsigned char *r) {
             // Slot 0 is empty in the valid set, so a guardian has to be placed first, here at
             // (64, 88) walking from 48 to 96. These values are in range, which leaves the frame
             // numbers as the fault.
             put16(r, 630, 64), put16(r, 638, 88), put16(r, 646, 48), put16(r, 654, 96);
             put16(r, 670, 118), r[678] = 4, r[682] = 6, r[622] = 2;
         },
         "cavern 5 (Test Box 5): HROBOgfx[0] = 118 with flip 4 and anim 6 reaches frame 125, past the 120 frames"},
        {"guardian path right", 5,
         [](unsigned char *r) { put16(r, 632, 200), put16(r, 640, 88), put16(r, 648, 160), put16(r, 656, 236), r[623] = 2; },
         "HROBOmax[1] = 236: the path reaches x 242, past 240"},
        {"guardian step below 0", 5,
         [](unsigned char *r) { put16(r, 630, 8), put16(r, 638, 88), put16(r, 646, 0), put16(r, 654, 96), r[622] = 2; },
         "HROBOmin[0] = 0 lets the guardian step past x 0"},
        {"guardian row", 5,
         [](unsigned char *r) { put16(r, 630, 64), put16(r, 638, 113), put16(r, 646, 48), put16(r, 654, 96), r[622] = 2; },
         "HROBOy[0] = 113 puts the guardian below the cavern"},
        {"vertical frames", 6,
         [](unsigned char *r) { put16(r, 694, 64), put16(r, 702, 40), put16(r, 710, 8), put16(r, 718, 80), r[730] = 1, put16(r, 734, 25), r[686] = 2; },
         "VROBOgfx[0] = 25: its four frames run to 28, past the 28 frames"},
        {"vertical path", 6,
         [](unsigned char *r) { put16(r, 696, 64), put16(r, 704, 40), put16(r, 712, 8), put16(r, 720, 120), r[731] = 1, r[687] = 2; },
         "VROBOmax[1] = 120: the path reaches y 120, past 112"},
        {"vertical column", 6,
         [](unsigned char *r) { put16(r, 694, 241), put16(r, 702, 40), put16(r, 710, 8), put16(r, 718, 80), r[730] = 1, r[686] = 2; },
         "VROBOx[0] = 241 is outside the cavern"},
        {"key outside", 8, [](unsigned char *r) { put16(r, 580, 250); }, "KEYx[0], KEYy[0] = (250, 104) puts the key outside the cavern"},
        {"no key", 8, [](unsigned char *r) { r[601] = 0; }, "cavern 8 (Test Box 8): KEYs has no key to collect"},
        {"switch outside", 9,
         [](unsigned char *r) { put16(r, 608, 16), put16(r, 612, 121), r[615] = 1; },
         "SWITCHx[1], SWITCHy[1] = (16, 121) puts the switch outside the cavern"},
        {"exit outside", 9, [](unsigned char *r) { put16(r, 616, 241); }, "EXITx, EXITy = (241, 104) puts the exit outside the cavern"},
        {"start outside", 9, [](unsigned char *r) { put16(r, 571, 113); }, "POBBYsx, POBBYsy = (32, 113) puts the miner outside"},
        // He is drawn at x AND 0xF8 over the three rows his 16 pixels reach
        // when y is off the grid.
        {"start in the floor", 9, [](unsigned char *r) { put16(r, 571, 106); },
         "POBBYsx, POBBYsy = (32, 106): the miner's picture covers row 15, column 4, which is not background"},
        {"start under a ledge", 9, [](unsigned char *r) { r[13 * 32 + 5] = 1; },
         "POBBYsx, POBBYsy = (32, 104): the miner's picture covers row 13, column 5"},
        {"start off the grid", 9, [](unsigned char *r) { put16(r, 569, 38), r[13 * 32 + 5] = 2; },
         "POBBYsx, POBBYsy = (38, 104): the miner's picture covers row 13, column 5"},
        {"cell code", 10, [](unsigned char *r) { r[40] = 8; }, "map[40] = 8 (row 1, column 8) is not a cell code 0..7"},
        {"belt past its row", 10,
         [](unsigned char *r) { put16(r, 574, 232), put16(r, 576, 64), r[579] = 4; },
         "CONVl = 4 from CONVx = 232 runs past the end of its row"},
        {"belt shorter than its cells", 10,
         [](unsigned char *r) { put16(r, 574, 64), put16(r, 576, 112), r[579] = 2, r[456] = r[457] = r[458] = r[459] = 7; },
         "map[458] (row 14, column 10) is a conveyor cell outside the belt drawn by CONVx = 64, CONVy = 112, CONVl = 2"},
        {"belt of no length", 10,
         [](unsigned char *r) { put16(r, 574, 64), put16(r, 576, 112), r[579] = 0, r[456] = 7; },
         "map[456] (row 14, column 8) is a conveyor cell outside the belt drawn by CONVx = 64, CONVy = 112, CONVl = 0"},
        {"hole in the side", 12, [](unsigned char *r) { r[14 * 32] = 0; }, "the miner can reach row 14, column 0 on the edge of the map"},
        {"hole in the floor", 12, [](unsigned char *r) { r[15 * 32 + 9] = 0; }, "the miner can reach row 15, column 9 on the edge"},
        {"ledge under an open roof", 12,
         [](unsigned char *r) { r[4] = r[5] = 0, r[4 * 32 + 4] = r[4 * 32 + 5] = 1, put16(r, 569, 32), put16(r, 571, 16); },
         "the miner can jump above the top of the map at column"},
        {"lair column", 4, [](unsigned char *r) { r[5 * 32 + 16] = 1; }, "map[176] (row 5, column 16) blocks the lair guardian's column"},
        {"ape floor", 7, [](unsigned char *r) { r[80] = 0; }, "map[80] is background: the ape at (120, 0) stands on cells 79 and 80"},
        {"ape wall", 11, [](unsigned char *r) { r[401] = 1; }, "map[401] = 1: the first switch opens a wall at cells 369 and 401"},
        {"ape guardian", 7, [](unsigned char *r) { put16(r, 656, 212); }, "HROBOmax[1] = 212: once the wall opens it is 236"},
        {"opened wall", 11,
         [](unsigned char *r) {
             // A room behind the wall, closed but for a hole in the side.
             for (int c = 17; c <= 30; ++c) r[10 * 32 + c] = 3;
             // With the ceiling in row 10, this closes column 17 except at rows 11 and 12, where
             // the switch's wall stands. The hole in column 31 can thus be reached only once that
             // wall is open, which is the case the message names.
             r[13 * 32 + 17] = r[14 * 32 + 17] = 3;
             r[12 * 32 + 31] = 0;
         },
         "with the ape fallen and the wall open, the miner can reach row 12, column 31"},
        {"skylab column", 13, [](unsigned char *r) { r[3 * 32 + 10] = 1; }, "map[106] (row 3, column 10) is in the path of skylab 0 falling at x 72"},
        {"beam entrance", 18, [](unsigned char *r) { r[23] = 3; }, "map[23] = 3: the solar beam enters at row 0, column 23"},
    };
    for (const Fault &f : faults) {
        // Built anew for each entry, so that one fault cannot hide or cause the finding of
        // another.
        Set s = valid_set();
        f.spoil(&s[f.cavern * RECORD]);
        std::vector<LevelFinding> e = errors_of(s);
        bool found = false;
        // Both the cavern and the text must match in the same finding; the right message for the
        // wrong cavern does not count.
        for (const LevelFinding &x : e) found |= x.cavern == f.cavern && x.text.find(f.message) != std::string::npos;
        EXPECT_TRUE(found) << f.what << ": expected \"" << f.message << "\" among:\n" << joined(e);
    }
}

TEST(Validate, DubiousValuesAreWarningsOnly) {
    Set s = valid_set();
    unsigned char *r = &s[3 * RECORD];
    // At y 88 the guardian covers pixel rows 88 to 103. The floor cell set below, row 12, column
    // 8, starts at (64, 96) and so lies on its path from 48 to 96.
    put16(r, 630, 64), put16(r, 638, 88), put16(r, 646, 48), put16(r, 654, 96), r[622] = 2;
    r[666] = 2;            // speed code 2: the guardian stands still
    put16(r, 580, 0);      // the key over the left wall
    r[12 * 32 + 8] = 1;    // a floor cell the guardian's erasing wipes out
    // Takes the findings of both kinds, since the three texts looked for below must be present
    // here and absent from the errors.
    std::vector<LevelFinding> all = validate_level_set(s.data(), s.size());
    EXPECT_TRUE(errors_of(s).empty()) << joined(errors_of(s));
    std::string text = joined(all);
    EXPECT_NE(text.find("cavern 3 (Test Box 3): HROBOs[0] = 2: the guardian never moves"), std::string::npos) << text;
    EXPECT_NE(text.find("key at (0, 104) covers a cell that is not background"), std::string::npos) << text;
    EXPECT_NE(text.find("HROBO[0]'s path crosses row 12, column 8"), std::string::npos) << text;
}

TEST(Validate, AShortFileIsRejected) {
    Set s = valid_set();
    s.pop_back();
    std::vector<LevelFinding> e = errors_of(s);
    // An assertion that stops the test, because e[0] is read next. Cavern -1 marks a finding about
    // the file as a whole.
    ASSERT_EQ(e.size(), 1u) << joined(e);
    EXPECT_EQ(e[0].cavern, -1);
    EXPECT_NE(e[0].text.find("the file holds 14919 bytes"), std::string::npos) << e[0].text;
}

TEST(Validate, TheBuiltCavernsPass) {
    const char *b = std::getenv("GROTTAN_BUILD_DIR");
    std::string path = std::string(b ? b : ".") + "/set0.lev";
    FILE *fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr) << path;
    // One byte more than a set, so a file that is too long gives a count of 14921 and fails
    // instead of being cut to a valid size.
    Set s(20 * RECORD + 1);
    size_t n = std::fread(s.data(), 1, s.size(), fp);
    std::fclose(fp);
    s.resize(n);
    std::vector<LevelFinding> e = errors_of(s);
    EXPECT_TRUE(e.empty()) << joined(e);
}

TEST(Validate, AnEndlessFileIsReadOneBytePastASet) {
    const char *b = std::getenv("GROTTAN_BUILD_DIR");
    const std::string tool = std::string(b ? b : ".") + "/grottan-validate";
    ChildResult r = run_child([&] {
#ifndef __SANITIZE_ADDRESS__
        // Reading to the end would fill the memory; here it ends the tool.
        struct rlimit lim = {512u << 20, 512u << 20};
        // 512 << 20 is 512 MiB of address space. The limit stays in force across execl, as does
        // the alarm. AddressSanitizer reserves far more than this for itself, hence the condition.
        setrlimit(RLIMIT_AS, &lim);
#endif
        // A tool that keeps reading is ended by SIGALRM after 20 seconds, which shows up as a
        // nonzero signal in the result.
        alarm(20);
        execl(tool.c_str(), tool.c_str(), "/dev/zero", static_cast<char *>(nullptr));
        // Reached only when execl fails, since a successful call does not return. Status 127 then
        // differs from the 1 expected below.
        std::_Exit(127);
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1) << "errors found";
    // rfind with position 0 tests for a prefix, so this message has to be the first thing on
    // standard error.
    EXPECT_EQ(r.err.rfind("/dev/zero: error: the file holds more than 14920 bytes;", 0), 0u) << r.err.substr(0, 200);
}
