// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and saving: a level set saved unchanged is the same file, every
// cavern of set0 goes through its source and back to the same record, and
// what cannot be saved is refused with the reason.
#include <cstdio>
#include "assetc.h"
#include "data/levels.h"
#include "editor/editor_support.h"

namespace {

TEST(EditorFiles, LevelSetSavedUnchangedIsTheSameFile) {
    open_set0(0);
    const std::string out = temp_path("same.lev");
    ASSERT_EQ(ed_save_set(out), "");
    EXPECT_EQ(file_bytes(out), file_bytes(set0()));
    EXPECT_FALSE(ed_modified());
}

// Every cavern of the game: its source under assets/ compiles to its record
// in set0.lev, the editor's source of that record compiles to it again, and
// writing that source once more gives the same text.
TEST(EditorFiles, EveryCavernRoundTripsThroughItsSource) {
    const std::vector<unsigned char> set = file_bytes(set0());
    ASSERT_EQ(set.size(), static_cast<size_t>(LEVEL_FILE_SIZE));
    for (int c = 0; c < NUM_CAVERNS; ++c) {
        SCOPED_TRACE("cavern " + std::to_string(c));
        open_set0(c);
        const std::vector<u8> record(set.begin() + c * LEVEL_RECORD_SIZE, set.begin() + (c + 1) * LEVEL_RECORD_SIZE);
        ASSERT_EQ(ed_record(c), record);
        char name[64];
        std::snprintf(name, sizeof name, "/assets/caverns/%02d.cave", c);
        bool ok = false;
        const std::string asset = assetc::read_text(source_dir() + name, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(assetc::compile_cave(asset, name), record);

        const std::string path = temp_path("c" + std::to_string(c) + ".cave");
        ASSERT_EQ(ed_save_cave(path), "");
        bool read = false;
        const std::string text = assetc::read_text(path, read);
        ASSERT_TRUE(read);
        EXPECT_EQ(assetc::compile_cave(text, path), record);
        EXPECT_EQ(assetc::write_cave(assetc::compile_cave(text, path), path), text);

        // Opened into another cavern's place, the source is the same record.
        const int other = (c + 1) % NUM_CAVERNS;
        ASSERT_EQ(ed_open_cave(path, other), "");
        EXPECT_EQ(ed_record(other), record);
    }
}

// An edit survives the source: what is saved is what was drawn.
TEST(EditorFiles, EditedCavernSavedAsSourceOpensAsEdited) {
    open_set0(3);
    ed_clear_cavern();
    ed_paint_line(3, 11, 12, 11, 1);
    ed_set_conveyor(14, 9, 5, 1);
    ed_add_guardian('v', 160, 24);
    ed_set_name("Scratch Hall");
    const std::vector<u8> edited = ed_record(3);
    const std::string path = temp_path("edited.cave");
    ASSERT_EQ(ed_save_cave(path), "");
    ASSERT_EQ(ed_open_set(set0()), "");
    ASSERT_EQ(ed_open_cave(path, 3), "");
    EXPECT_EQ(ed_record(3), edited);
}

// Records the source format cannot hold are refused, never written as a
// source that compiles to something else.
TEST(EditorFiles, SourceRefusesWhatItCannotSay) {
    const struct {
        const char *what;
        void (*spoil)();
        const char *says;
    } cases[] = {
        {"a map code past 7", [] { map[1][40] = 9; }, "unknown cell"},
        {"a key after an empty slot", [] { KEYx[1][1] = KEYy[1][1] = NONE16; KEYs[1][1] = 0; }, "byte"},
        {"a guardian with ink 0", [] { HROBOink[1][0] = 0; }, "ink = 0"},
        {"two belts in one map", [] { map[1][3 * 32 + 4] = map[1][8 * 32 + 4] = 7; }, "more than one conveyor"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        open_set0(1);
        k.spoil();
        std::string error;
        EXPECT_EQ(ed_cave_text(&error), "");
        EXPECT_NE(error.find("cannot be written as source"), std::string::npos) << error;
        EXPECT_NE(error.find(k.says), std::string::npos) << error;
        const std::string path = temp_path("refused.cave");
        std::remove(path.c_str());
        EXPECT_NE(ed_save_cave(path), "");
        EXPECT_TRUE(file_bytes(path).empty());
    }
}

// A cavern with an error goes out as source only, not in a level set.
TEST(EditorFiles, LevelSetRefusedWhileACavernHasAnError) {
    open_set0(6);
    while (KEYx[6][0] != NONE16) ed_remove_key(0);   // no key: the exit never opens
    const std::string lev = temp_path("refused.lev"), cave = temp_path("nokeys.cave");
    std::remove(lev.c_str());
    const std::string why = ed_save_set(lev);
    EXPECT_NE(why.find("not saved"), std::string::npos);
    EXPECT_NE(why.find("no key"), std::string::npos) << why;
    EXPECT_TRUE(file_bytes(lev).empty());
    EXPECT_EQ(ed_save_cave(cave), "");
    EXPECT_TRUE(ed_modified());
    ed_add_key(96, 16);
    EXPECT_EQ(ed_save_set(lev), "");
    EXPECT_EQ(file_bytes(lev), ed_set_bytes());
}

TEST(EditorFiles, FilesThatAreNotCavernsAreRefused) {
    open_set0(0);
    const std::vector<u8> before = ed_set_bytes();
    const std::string shortset = temp_path("short.lev"), badcave = temp_path("bad.cave");
    {
        std::ofstream(shortset, std::ios::binary) << std::string(746, '\0');
        std::ofstream(badcave) << "name \"x\"\nborder 999\n";
    }
    EXPECT_NE(ed_open_set(shortset).find("a level set has 14920"), std::string::npos);
    EXPECT_NE(ed_open_set(temp_path("absent.lev")), "");
    const std::string why = ed_open_cave(badcave, 0);
    EXPECT_NE(why.find("bad.cave:2:"), std::string::npos) << why;
    EXPECT_EQ(ed_set_bytes(), before) << "a refused file leaves the document as it was";
}

}  // namespace
