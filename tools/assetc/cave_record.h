// SPDX-License-Identifier: GPL-3.0-or-later
// Where each field of a cavern's 746-byte record lies (16-bit values
// little-endian), for the cavern source's parser and its writer.
#pragma once

namespace assetc {

enum CaveOffset : int {
    O_MAP = 0, O_TITLE = 512, O_BORDER = 545, O_BGINK = 546, O_BGPAPER = 547,
    O_PLAT1 = 548, O_PLAT2 = 551, O_WALL = 554, O_CRUMB = 557, O_KILL1 = 560, O_KILL2 = 563,
    O_CONV = 566,   // ink, paper, gfx
    O_POBBYSX = 569, O_POBBYSY = 571, O_POBBYSD = 573,
    O_CONVX = 574, O_CONVY = 576, O_CONVD = 578, O_CONVL = 579,
    O_KEYX = 580, O_KEYY = 590, O_KEYGFX = 600, O_KEYS = 601,
    O_SWITCHX = 606, O_SWITCHY = 610, O_SWITCHS = 614,
    O_EXITX = 616, O_EXITY = 618, O_EXITGFX = 620, O_AIR = 621,
    O_HINK = 622, O_HPAPER = 626, O_HX = 630, O_HY = 638, O_HMIN = 646, O_HMAX = 654,
    O_HD = 662, O_HS = 666, O_HGFX = 670, O_HFLIP = 678, O_HANIM = 682,
    O_VINK = 686, O_VPAPER = 690, O_VX = 694, O_VY = 702, O_VMIN = 710, O_VMAX = 718,
    O_VD = 726, O_VS = 730, O_VGFX = 734, O_VANIM = 742,
};

// The map's letters by cell code 0..7 ('<' stands for a belt running left).
static const char CAVE_CELL_LETTERS[] = ".=-#~xX<";

}  // namespace assetc
