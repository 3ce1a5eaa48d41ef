// SPDX-License-Identifier: GPL-3.0-or-later
// The validator runs on the cavern as it is edited: a change that breaks a
// rule shows a finding placed on the cell it is about, and undoing the
// change takes the finding away.
#include <functional>
#include "data/levels.h"
#include "editor/editor_support.h"

namespace {

TEST(EditorFindings, TheGamesCavernsHaveNoErrors) {
    open_set0(0);
    for (int c = 0; c < NUM_CAVERNS; ++c) EXPECT_FALSE(ed_has_error(c)) << "cavern " << c;
}

struct FaultCase {
    const char *name;
    int cave;
    std::function<void()> op;
    bool error;
    const char *says;
    int col, row;    // where it is marked, -1 for nowhere
};

const FaultCase kFaults[] = {
    {"a hole in the outer wall", 1, [] { ed_set_cell(0, 13, 0); }, true, "edge of the map", 0, 13},
    {"no key left", 1, [] { ed_remove_key(0); ed_remove_key(0); ed_remove_key(0); }, true, "no key", -1, -1},
    {"a key over a wall", 1, [] { ed_move_key(0, 0, 48); }, false, "covers a cell", 0, 6},
    {"a wall in the lair guardian's column", 4, [] { ed_set_cell(15, 6, 3); }, true, "lair guardian", 15, 6},
    {"a floor across a skylab's fall", 13, [] { ed_set_cell(1, 2, 1); }, true, "skylab", 1, 2},
    {"the beam's way in walled up", 18, [] { ed_set_cell(23, 0, 1); }, true, "solar beam", 23, 0},
    {"guardian frames past the last", 1, [] { ed_set("h0.gfx", 119); }, true, "past the 120 frames", 17, 13},
    {"a guardian that never moves", 1, [] { ed_add_guardian('v', 64, 16); ed_set("v0.speed", 0); }, false,
     "never moves", 8, 2},
};

class EditorFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(EditorFaults, ShownWhereTheyAreAndGoneOnUndo) {
    const FaultCase &k = GetParam();
    open_set0(k.cave);
    const size_t before = ed_findings(k.cave).size();
    k.op();
    bool found = false;
    for (const EdFinding &f : ed_findings(k.cave)) {
        if (f.text.find(k.says) == std::string::npos) continue;
        found = true;
        EXPECT_EQ(f.error, k.error) << f.text;
        EXPECT_EQ(f.col, k.col) << f.text;
        EXPECT_EQ(f.row, k.row) << f.text;
        EXPECT_EQ(f.text.find("cavern "), std::string::npos) << "the panel names the cavern itself: " << f.text;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(ed_has_error(k.cave), k.error);
    while (ed_undo()) {}
    EXPECT_EQ(ed_findings(k.cave).size(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorFaults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase> &i) {
                             std::string n;
                             for (const char *p = i.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// The places the editor shows as fixed for a special cavern are the places
// the rules hold: a wall in the middle of each is an error marked inside it.
TEST(EditorFindings, FixedPlacesAreWhereTheRulesLook) {
    for (int cave : {4, 13, 18}) {
        for (const EdFixed &p : ed_fixed_places(cave)) {
            SCOPED_TRACE("cavern " + std::to_string(cave) + ", " + p.what);
            open_set0(cave);
            const int col = (p.x + p.w / 2) / 8, row = (p.y + p.h / 2) / 8;
            if (map[cave][row * 32 + col] != 0) continue;   // a belt or a ledge already there is not ours to test
            ed_set_cell(col, row, 3);
            bool inside = false;
            for (const EdFinding &f : ed_findings(cave))
                inside = inside || (f.error && f.col * 8 >= p.x && f.col * 8 < p.x + p.w && f.row * 8 >= p.y &&
                                    f.row * 8 < p.y + p.h);
            EXPECT_TRUE(inside);
        }
    }
    EXPECT_TRUE(ed_fixed_places(0).empty());
    EXPECT_STREQ(ed_kind_name(11), ed_kind_name(7));
}

}  // namespace
