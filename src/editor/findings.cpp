// SPDX-License-Identifier: GPL-3.0-or-later
// The validator's findings for one cavern, each placed on the map where the
// text names a place: a cell, a map index, a pixel position, or the thing
// (guardian, key, exit) it is about.
#include <regex>
#include "data/levels.h"
#include "editor/document.h"
#include "validate.h"

namespace {

bool cell_of(const std::string &t, int cave, int &col, int &row) {
    std::smatch m;
    static const std::regex row_col("row (\\d+), column (\\d+)"), map_index("map\\[(\\d+)\\]"),
        top_col("above the top of the map at column (\\d+)"), pixel("\\((\\d+), (\\d+)\\)"),
        guardian("([HV])ROBO\\w*\\[(\\d)\\]"), key("key (\\d) lies");
    auto at_pixel = [&](int x, int y) {
        col = x / 8 > 31 ? 31 : x / 8;
        row = y / 8 > 15 ? 15 : y / 8;
        return true;
    };
    if (std::regex_search(t, m, row_col)) {
        row = std::stoi(m[1]), col = std::stoi(m[2]);
        return row < 16 && col < 32;
    }
    if (std::regex_search(t, m, map_index)) {
        const int i = std::stoi(m[1]);
        return i < 512 && (col = i % 32, row = i / 32, true);
    }
    if (std::regex_search(t, m, top_col)) return col = std::stoi(m[1]), row = 0, col < 32;
    if (std::regex_search(t, m, pixel)) return at_pixel(std::stoi(m[1]), std::stoi(m[2]));
    if (std::regex_search(t, m, guardian)) {
        const int k = std::stoi(m[2]);
        const u16 x = m[1] == "H" ? HROBOx[cave][k] : VROBOx[cave][k];
        const u16 y = m[1] == "H" ? HROBOy[cave][k] : VROBOy[cave][k];
        return x != NONE16 && at_pixel(x, y);
    }
    if (std::regex_search(t, m, key)) return at_pixel(KEYx[cave][std::stoi(m[1])], KEYy[cave][std::stoi(m[1])]);
    if (t.find("the exit lies") != std::string::npos) return at_pixel(EXITx[cave], EXITy[cave]);
    return false;
}

}  // namespace

std::vector<EdFinding> ed_findings(int cave) {
    std::vector<u8> rec = ed_record(cave);
    std::vector<EdFinding> out;
    for (const LevelFinding &f : validate_cavern(rec.data(), cave)) {
        EdFinding e{f.error, f.text, -1, -1};
        // The text without its "cavern N (Name): " lead: the panel says which.
        const size_t colon = e.text.find("): ");
        if (colon != std::string::npos) e.text = e.text.substr(colon + 3);
        if (!cell_of(e.text, cave, e.col, e.row)) e.col = e.row = -1;
        out.push_back(e);
    }
    return out;
}

bool ed_has_error(int cave) {
    for (const EdFinding &f : ed_findings(cave))
        if (f.error) return true;
    return false;
}
