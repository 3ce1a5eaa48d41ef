// SPDX-License-Identifier: GPL-3.0-or-later
// The five caverns whose number gives them a hazard of their own, and the
// places that hazard needs kept as the game has them.
#include "editor/document.h"

const char *ed_kind_name(int cave) {
    switch (cave) {
    case 4: return "lair guardian";
    case 7: case 11: return "ape behind walls";
    case 13: return "falling skylabs";
    case 18: return "solar beam";
    case 19: return "last cavern, picture above";
    default: return "plain";
    }
}

std::vector<EdFixed> ed_fixed_places(int cave) {
    std::vector<EdFixed> out;
    if (cave == 4) out.push_back({120, 0, 16, 104, "the lair guardian's column"});
    if (cave == 7 || cave == 11) {
        out.push_back({120, 0, 16, 16, "the ape"});
        out.push_back({120, 16, 16, 8, "the ape's ledge"});
        out.push_back({136, 88, 8, 16, "the wall the first switch opens"});
    }
    if (cave == 13) {
        // Skylab j falls in four columns down to its landing height.
        static const int px[12] = {8, 72, 136, 200, 40, 104, 168, 232, 24, 88, 152, 216};
        static const int land[3] = {72, 56, 32};
        for (int j = 0; j < 3; ++j)
            for (int c = 0; c < 4; ++c)
                out.push_back({px[j * 4 + c], 0, 16, land[j] + 16, "a skylab's fall"});
    }
    if (cave == 18) out.push_back({184, 0, 8, 8, "where the solar beam enters"});
    if (cave == 19) out.push_back({0, 0, 256, 64, "the picture over the top"});
    return out;
}
