// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of change the editor makes, what it does to the cavern, and
// that one undo takes it back exactly and one redo brings it again.
#include <functional>
#include "data/levels.h"
#include "editor/editor_support.h"

namespace {

// One row of the table. The operation takes no cavern number, since it acts on the one open_set0
// has just opened; the check is told which cavern to look at. It must be false on the fresh cavern
// and true after the operation.
struct OpCase {
    const char *name;
    int cave;
    std::function<void()> op;
    std::function<bool(int c)> done;   // true when the cavern shows the change
};

const OpCase kOps[] = {
    {"paint a wall cell", 1, [] { ed_set_cell(5, 3, 3); }, [](int c) { return map[c][3 * 32 + 5] == 3; }},
    {"paint a line of crumbling floor", 1, [] { ed_paint_line(2, 4, 9, 4, 4); },
     [](int c) { return map[c][4 * 32 + 2] == 4 && map[c][4 * 32 + 6] == 4 && map[c][4 * 32 + 9] == 4; }},
    {"move the miner", 1, [] { ed_set_start(40, 80); }, [](int c) { return POBBYsx[c] == 40 && POBBYsy[c] == 80; }},
    {"turn the miner", 1, [] { ed_set_facing(1); }, [](int c) { return POBBYsd[c] == 1; }},
    {"add a key", 1, [] { ed_add_key(64, 16); },
     [](int c) { return KEYx[c][3] == 64 && KEYy[c][3] == 16 && KEYs[c][3] == 1; }},
    {"move a key", 1, [] { ed_move_key(1, 200, 24); }, [](int c) { return KEYx[c][1] == 200 && KEYy[c][1] == 24; }},
    {"remove a key: the later ones close up", 1, [] { ed_remove_key(0); },
     [](int c) { return KEYx[c][0] == 208 && KEYx[c][1] == 112 && KEYx[c][2] == NONE16 && KEYs[c][2] == 0; }},
    {"move the exit", 1, [] { ed_set_exit(120, 40); }, [](int c) { return EXITx[c] == 120 && EXITy[c] == 40; }},
    {"add a switch", 1, [] { ed_add_switch(24, 8); },
     [](int c) { return SWITCHx[c][0] == 24 && SWITCHy[c][0] == 8 && SWITCHs[c][0] == 1; }},
    {"remove the first switch of the ape cavern", 7, [] { ed_remove_switch(0); },
     [](int c) { return SWITCHs[c][1] == 0 && SWITCHs[c][0] == 1; }},
    {"place a conveyor running right", 1, [] { ed_set_conveyor(10, 5, 6, 1); },
     [](int c) {
         // Counts belt cells over the whole map of 16 rows by 32, so a stray one elsewhere fails
         // too. Column 10, row 5 becomes pixel 80, 40.
         int cells = 0;
         for (int i = 0; i < 512; ++i) cells += map[c][i] == 7;
         return cells == 6 && map[c][5 * 32 + 10] == 7 && CONVx[c] == 80 && CONVy[c] == 40 && CONVl[c] == 6 &&
                CONVd[c] == 1;
     }},
    {"a conveyor too long for its row stops at the edge", 1, [] { ed_set_conveyor(28, 5, 10, 0); },
     [](int c) { return CONVl[c] == 4 && map[c][5 * 32 + 31] == 7; }},
    {"move the conveyor: its old cells are cleared", 2, [] { ed_set_conveyor(3, 12, 4, 0); },
     [](int c) {
         // This cavern already has a belt, so exactly 4 cells means the old ones were cleared as
         // well as the new ones laid. Row 12 gives CONVy 96.
         int cells = 0;
         for (int i = 0; i < 512; ++i) cells += map[c][i] == 7;
         return cells == 4 && CONVy[c] == 96 && CONVd[c] == 0;
     }},
    {"remove the conveyor", 2, [] { ed_set_conveyor(0, 0, 0, 0); },
     [](int c) {
         // A single belt cell left in the map is enough to fail; the conveyor's own row and length
         // must be zeroed as well.
         for (int i = 0; i < 512; ++i)
             if (map[c][i] == 7) return false;
         return CONVy[c] == 0 && CONVl[c] == 0;
     }},
    {"add a walking guardian", 1, [] { ed_add_guardian('h', 48, 56); },
     [](int c) { return HROBOx[c][1] == 48 && HROBOy[c][1] == 56 && HROBOmin[c][1] <= 48 && HROBOmax[c][1] > 48; }},
    {"add a rising guardian", 1, [] { ed_add_guardian('v', 96, 16); },
     [](int c) { return VROBOx[c][0] == 96 && VROBOy[c][0] == 16 && VROBOmax[c][0] > VROBOmin[c][0]; }},
    {"move a guardian: its patrol goes along", 1, [] { ed_move_guardian('h', 0, 100, 104); },
     [](int c) { return HROBOx[c][0] == 100 && HROBOmin[c][0] == 100 && HROBOmax[c][0] == 118; }},
    {"drag a patrol range", 1, [] { ed_set_patrol('h', 0, 150, 120); },
     [](int c) { return HROBOmin[c][0] == 120 && HROBOmax[c][0] == 150 && HROBOx[c][0] == 136; }},
    {"a patrol that leaves the start behind takes the guardian along", 1, [] { ed_set_patrol('h', 0, 20, 60); },
     [](int c) { return HROBOx[c][0] == 60; }},
    {"remove a guardian", 1, [] { ed_remove_guardian('h', 0); }, [](int c) { return HROBOx[c][0] == NONE16; }},
    {"guardian speed", 1, [] { ed_set("h0.speed", 0); }, [](int c) { return HROBOs[c][0] == 0; }},
    {"guardian frames", 1, [] { ed_set("h0.gfx", 40); }, [](int c) { return HROBOgfx[c][0] == 40; }},
    {"air", 1, [] { ed_set("air", 100); }, [](int c) { return AIR[c] == 100; }},
    {"border", 1, [] { ed_set("border", 5); }, [](int c) { return BORDER[c] == 5; }},
    {"a colour bank", 1, [] { ed_set("wall.ink", 3); }, [](int c) { return WALLink[c] == 3; }},
    {"a block picture", 1, [] { ed_set("floor.gfx", 2); }, [](int c) { return PLAT1gfx[c] == 2; }},
    {"the name plate, centred", 1, [] { ed_set_name("Tin Mine"); },
     [](int c) { return std::string(reinterpret_cast<char *>(title[c]), 32) == std::string(12, ' ') + "Tin Mine" + std::string(12, ' '); }},
    {"move the cavern to the lair's number, swapping with it", 1, [] { ed_move_cavern(4); },
     [](int) {
         // The cavern has changed number, so the one passed in is ignored: the name must be found
         // at 4 and gone from 1, and the editor must have followed it to 4.
         return EDcave == 4 && std::string(reinterpret_cast<char *>(title[4]), 20).find("Biscuit") != std::string::npos &&
                std::string(reinterpret_cast<char *>(title[1]), 32).find("Biscuit") == std::string::npos;
     }},
    {"clear the cavern: one change", 1, [] { ed_clear_cavern(); },
     [](int c) { return map[c][5 * 32 + 5] == 0 && map[c][0] == 3 && HROBOx[c][0] == NONE16 && KEYx[c][1] == NONE16; }},
};

// Holds no state; each test opens its own set. The "Table" prefix below puts the table's tests in
// a suite of their own, apart from the plain EditorOps tests further down.
class EditorOps : public testing::TestWithParam<OpCase> {};

TEST_P(EditorOps, ChangesUndoesAndRedoes) {
    const OpCase &k = GetParam();
    open_set0(k.cave);
    // The bytes of the whole set, not just this cavern, so a change that spills into another
    // cavern and isn't undone is caught.
    const std::vector<u8> before = ed_set_bytes();
    // If the check were already true here, its being true after the operation would prove nothing.
    ASSERT_FALSE(k.done(k.cave)) << "the fixture already shows the change";
    k.op();
    const std::vector<u8> after = ed_set_bytes();
    EXPECT_TRUE(k.done(k.cave));
    EXPECT_TRUE(ed_modified());

    // Moves to a different cavern, for example from 1 to 6, so that the undo has to switch back by
    // itself.
    EDcave = (k.cave + 5) % 20;          // undo goes back to the cavern it changed
    ASSERT_TRUE(ed_undo());
    EXPECT_EQ(EDcave, k.cave);
    EXPECT_EQ(ed_set_bytes(), before);
    // An operation recorded as two changes would still have one left to undo here. It also shows
    // that opening the set leaves nothing to undo.
    EXPECT_FALSE(ed_undo()) << "one operation, one change";
    // Being modified follows the content: undoing back to the start clears it.
    EXPECT_FALSE(ed_modified());
    ASSERT_TRUE(ed_redo());
    EXPECT_EQ(ed_set_bytes(), after);
    EXPECT_FALSE(ed_redo());
}

// Test names may hold only letters, digits and underscores, and must be unique: "add a key"
// becomes add_a_key. Two rows whose names differ only in punctuation would clash. The cast is
// needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Table, EditorOps, testing::ValuesIn(kOps), [](const testing::TestParamInfo<OpCase> &i) {
    std::string n;
    for (const char *p = i.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// What is refused changes nothing and leaves nothing to undo.
TEST(EditorOps, RefusedOperationsLeaveNoChange) {
    open_set0(2);
    const std::vector<u8> before = ed_set_bytes();
    // The index of the first belt cell, or -1; the loop stops as soon as one is found.
    int belt = -1;
    for (int i = 0; i < 512 && belt < 0; ++i)
        if (map[2][i] == 7) belt = i;
    // With no belt the index would be -1, and the next call would be refused for being off the map
    // instead of for touching a belt.
    ASSERT_GE(belt, 0);
    ed_set_cell(belt % 32, belt / 32, 3);             // a belt cell is the conveyor's, not the brush's
    // Unchecked, column 40 of row 3 would land on index 136, which is column 8 of row 4, so the
    // byte comparison below would show it.
    ed_set_cell(40, 3, 3);                            // off the map
    ed_set_conveyor(4, 0, 5, 1);                      // row 0 means "no belt" to the game
    EXPECT_FALSE(ed_set("air", 300));                 // out of range
    EXPECT_FALSE(ed_set("h3.speed", 1));              // a guardian that is not there
    EXPECT_FALSE(ed_set("nonsense", 1));
    ed_move_key(4, 10, 10);                           // an unused key slot
    ed_set_start(POBBYsx[2], POBBYsy[2]);             // the same place: no change
    // Runs until a key is refused. Keys may share a place, so the same coordinates fill every free
    // slot.
    while (ed_add_key(16, 16)) {}
    EXPECT_EQ(KEYx[2][4], 16) << "the free slots are filled";
    EXPECT_FALSE(ed_add_key(24, 24)) << "a sixth key";
    // There are five slots, so five undos take back all the keys however many were free. An undo
    // with nothing left just returns false.
    for (int i = 0; i < 5; ++i) ed_undo();
    EXPECT_EQ(ed_set_bytes(), before);
    EXPECT_FALSE(ed_undo());
}

// A new change after an undo drops what could have been redone.
TEST(EditorOps, NewChangeDropsTheRedo) {
    // The air change is made and taken back, which leaves it ready to be redone until the border
    // change comes.
    open_set0(1);
    ed_set("air", 100);
    ASSERT_TRUE(ed_undo());
    ed_set("border", 3);
    EXPECT_FALSE(ed_redo());
    // Ties the live value to its byte in the cavern's record; with the next check it shows that
    // the undone 100 has not come back in either.
    EXPECT_EQ(AIR[1], ed_record(1)[621]);
    EXPECT_NE(AIR[1], 100);
}

}  // namespace
