// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the editor's window: the cavern by the game's own code, then the
// marks over it and the panels around it.
#include <algorithm>
#include <cstdio>
#include "data/cavern.h"
#include "data/levels.h"
#include "editor/document.h"
#include "editor/window.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "render/render.h"

namespace {

// Palette entries the panels use (the main palette's fixed grey ramp and
// its first colours).
enum { BLACK = 0, RED = 2, GREEN = 4, CYAN = 5, YELLOW = 6, WHITE = 7, PANEL = 9, LINE = 11, DIM = 120 };

// The offsets are globals shared by the drawing code, so they are put back afterwards. A plain
// function pointer is taken, which means a lambda passed here cannot capture anything.
void with_offsets(int x, int y, void (*draw)()) {
    const int ox = xoffset, oy = yoffset;
    xoffset = x, yoffset = y;
    draw();
    xoffset = ox, yoffset = oy;
}

// The width and height count the border itself: a width of 10 at x reaches x + 9. Dotted frames
// set every second pixel, counted from the top left corner.
void frame(int x, int y, int w, int h, int colour, bool dotted = false) {
    for (int i = 0; i < w; ++i)
        if (!dotted || i % 2 == 0) {
            gr_gfx_putpixel2(x + i, y, colour);
            gr_gfx_putpixel2(x + i, y + h - 1, colour);
        }
    for (int i = 0; i < h; ++i)
        if (!dotted || i % 2 == 0) {
            gr_gfx_putpixel2(x, y + i, colour);
            gr_gfx_putpixel2(x + w - 1, y + i, colour);
        }
}

// The cavern as the game starts it, nothing moved: the map and its
// furniture, the guardians and the miner at their starts, the panel.
void draw_cavern() {
    // LEVEL is set first because the game's routines below take no cavern number of their own.
    LEVEL = static_cast<u8>(EDcave);
    old = 0;
    CopyLevelInfo();
    DrawCavernScene();
    LevelDoneExtra();
    INK = 0;
    PAPER = 0;
    DrawStartPanel();
}

// Marks over the cavern, in display pixels.
void draw_marks() {
    const int X = ED_PLAY_X, Y = ED_PLAY_Y, c = EDcave;
    for (const EdFixed &f : ed_fixed_places(c)) frame(X + f.x, Y + f.y, f.w, f.h, CYAN, true);
    // Patrol ranges, with a handle at each end to drag.
    for (int k = 0; k < 4; ++k) {
        if (HROBOx[c][k] != NONE16) {
            // The line covers all the pixels the guardian can fill, not just its range of left
            // edges: being 16 wide, one with a minimum of 64 and a maximum of 120 sweeps 64 to
            // 135. The 17 puts the line just below it, and guardian_at in the input code expects
            // it there.
            const int y = Y + HROBOy[c][k] + 17, x0 = X + HROBOmin[c][k], x1 = X + HROBOmax[c][k] + 15;
            for (int x = x0; x <= x1; ++x) gr_gfx_putpixel2(x, y, WHITE);
            gr_gfx_fillbox2(x0 - 1, y - 1, 3, 3, YELLOW);
            gr_gfx_fillbox2(x1 - 1, y - 1, 3, 3, YELLOW);
            // The body is framed at x rounded down to a multiple of 8, the same place where a
            // click picks it up. Starting one pixel outside makes the frame 18 wide around 16.
            if (EDselkind == 'h' && EDsel == k) frame(X + (HROBOx[c][k] & 0xF8) - 1, Y + HROBOy[c][k] - 1, 18, 18, WHITE);
        }
        if (VROBOx[c][k] != NONE16) {
            // As above but turned: the line stands just right of the guardian, from its lowest y
            // to the bottom pixel of its highest.
            const int x = X + VROBOx[c][k] + 17, y0 = Y + VROBOmin[c][k], y1 = Y + VROBOmax[c][k] + 15;
            for (int y = y0; y <= y1; ++y) gr_gfx_putpixel2(x, y, WHITE);
            gr_gfx_fillbox2(x - 1, y0 - 1, 3, 3, YELLOW);
            gr_gfx_fillbox2(x - 1, y1 - 1, 3, 3, YELLOW);
            if (EDselkind == 'v' && EDsel == k) frame(X + (VROBOx[c][k] & 0xF8) - 1, Y + VROBOy[c][k] - 1, 18, 18, WHITE);
        }
    }
    // A selection can outlive its key, for instance after an undo, so the slot is checked again
    // before its place is used.
    if (EDselkind == 'k' && EDsel < 5 && KEYx[c][EDsel] != NONE16)
        frame(X + KEYx[c][EDsel] - 1, Y + KEYy[c][EDsel] - 1, 10, 10, WHITE);
    if (EDselkind == 's' && EDsel < 2 && SWITCHs[c][EDsel])
        frame(X + SWITCHx[c][EDsel] - 1, Y + SWITCHy[c][EDsel] - 1, 10, 10, WHITE);
    // A finding with no place on the map has column -1 and gets no frame here; draw_findings still
    // lists it.
    for (const EdFinding &f : ed_findings(c))
        if (f.col >= 0) frame(X + f.col * 8 - 1, Y + f.row * 8 - 1, 10, 10, f.error ? RED : YELLOW);
    if (EDhover_col >= 0) frame(X + EDhover_col * 8, Y + EDhover_row * 8, 8, 8, WHITE, true);
}

void draw_tools() {
    const int x = ED_SIDE_X, w = ED_W - ED_SIDE_X - 8;
    gr_gfx_fillbox2(x - 4, ED_TOOLS_Y - 4, w + 8, ED_TOOL_ROW * ed_tool_count + 8, PANEL);
    for (int i = 0; i < ed_tool_count; ++i) {
        const EdTool &t = ed_tools[i];
        const int y = ED_TOOLS_Y + i * ED_TOOL_ROW;
        const bool on = i == EDtool;
        if (on) gr_gfx_fillbox2(x - 2, y, w + 4, ED_TOOL_ROW, LINE);
        // The cell's own block, as the cavern draws it.
        if (t.cell >= 0) {
            // Static so that the lambda below can read it without a capture, which with_offsets
            // could not accept.
            static int cell;
            cell = t.cell;
            with_offsets(x, y, [] {
                // Both tables are indexed by cell code, 0 to 6. They hold addresses, so each draw
                // reads the current graphics and colours. Code 0 has no graphic and must go to
                // DrawBGBlock, never through the null entry.
                static const u8 *ink[] = {&cBGpaper, &cPLAT1ink, &cPLAT2ink, &cWALLink, &cCRUMBink, &cKILL1ink, &cKILL2ink};
                static const u8 *gfx[] = {nullptr, &cPLAT1gfx, &cPLAT2gfx, &cWALLgfx, &cCRUMBgfx, &cKILL1gfx, &cKILL2gfx};
                if (cell == 0) DrawBGBlock(0, 0);
                else DrawBlock(0, 0, *gfx[cell], *ink[cell]);
            });
        }
        char label[48];
        std::snprintf(label, sizeof label, "%c %s", t.key, t.name);
        ed_text(x + 12, y + 1, on ? WHITE : DIM, on ? LINE : PANEL, label);
    }
}

void draw_props() {
    const int x = ED_SIDE_X, w = ED_W - ED_SIDE_X - 8;
    gr_gfx_fillbox2(x - 4, ED_PROPS_Y - 4, w + 8, ED_PROP_ROW * ED_PROP_ROWS + 8, PANEL);
    const std::vector<EdProp> props = ed_props();
    if (props.empty()) return;
    // The arrow keys may have moved the cursor past either end, and it is brought back here. The
    // empty list has to return before this, or the upper limit would be -1.
    EDprop = std::min(std::max(EDprop, 0), static_cast<int>(props.size()) - 1);
    // Keeps the cursor near the middle of the list but leaves no blank rows at its end. With 20
    // rows and 50 values, a cursor at 30 starts the list at 20, and one at 48 starts it at 30.
    // press_panel repeats this sum to find the row clicked.
    const int first = std::max(0, std::min(EDprop - ED_PROP_ROWS / 2, static_cast<int>(props.size()) - ED_PROP_ROWS));
    for (int r = 0; r < ED_PROP_ROWS && first + r < static_cast<int>(props.size()); ++r) {
        const EdProp &p = props[first + r];
        const bool on = first + r == EDprop;
        const int y = ED_PROPS_Y + r * ED_PROP_ROW;
        if (on) gr_gfx_fillbox2(x - 2, y - 1, w + 4, ED_PROP_ROW, LINE);
        char line[64];
        std::snprintf(line, sizeof line, "%-22s%5d", p.name.c_str(), ed_get(p.name));
        ed_text(x, y, on ? WHITE : DIM, on ? LINE : PANEL, line);
    }
}

void draw_findings() {
    const int x = ED_PLAY_X, w = 256;
    gr_gfx_fillbox2(x - 4, ED_STATUS_Y - 3, w + 8, ED_H - ED_STATUS_Y + 1, PANEL);
    // A name being typed takes the place of the status, with the underscore as its cursor.
    std::string status = EDnaming ? "NAME: " + EDtyping + "_" : EDstatus;
    char head[80];
    std::snprintf(head, sizeof head, "CAVERN %d, %s%s", EDcave, ed_kind_name(EDcave), ed_modified() ? " *" : "");
    ed_text(x, ED_STATUS_Y - 1, WHITE, PANEL, std::string(head).substr(0, 64));
    ed_text(ED_SIDE_X - 4, ED_H - 7, YELLOW, BLACK, status.substr(0, 43));
    const std::vector<EdFinding> found = ed_findings(EDcave);
    if (found.empty()) ed_text(x, ED_FIND_Y + 1, GREEN, PANEL, "NO FINDINGS: READY TO PLAY AND SAVE");
    // The route finder's answer keeps the last line while it holds.
    const std::string route = ed_route_answer();
    // Findings get one row fewer while a route answer is shown, so the two never share a line.
    const int rows = route.empty() ? ED_FIND_ROWS : ED_FIND_ROWS - 1;
    if (!route.empty()) ed_text(x, ED_FIND_Y + 1 + rows * ED_FIND_ROW, CYAN, PANEL, route.substr(0, 64));
    // Each finding on as many lines as it takes, broken at a space.
    int line = 0;
    for (size_t i = 0; i < found.size() && line < rows; ++i) {
        const EdFinding &f = found[i];
        std::string t = (f.error ? "ERROR: " : "WARNING: ") + f.text;
        // The last free row gives a count when more findings follow, and the count includes the
        // one it replaces: with five findings and the fourth due here, it says 2 MORE.
        if (line == rows - 1 && i + 1 < found.size()) t = "... AND " + std::to_string(found.size() - i) + " MORE";
        for (bool first = true; !t.empty() && line < rows; first = false) {
            // Later lines of a finding are indented by 8 pixels and so hold two characters fewer.
            const size_t room = first ? 64 : 62;
            // The search for a space starts at index room itself, so a line may be filled
            // completely when the space comes right after it.
            size_t cut = t.size() <= room ? t.size() : t.rfind(' ', room);
            if (cut == std::string::npos || cut == 0) cut = std::min(room, t.size());
            ed_text(x + (first ? 0 : 8), ED_FIND_Y + 1 + line++ * ED_FIND_ROW, f.error ? RED : YELLOW, PANEL,
                    t.substr(0, cut));
            t = cut < t.size() ? t.substr(cut + 1) : "";
        }
    }
}

}  // namespace

// Takes window pixels: the offsets are moved to (x, y) and the text is printed at 0, 0. The
// offsets and both colours are restored, so callers can mix this with the game's own drawing.
void ed_text(int x, int y, int ink, int paper, const std::string &s) {
    const int ox = xoffset, oy = yoffset;
    const u8 oi = INK, op = PAPER;
    xoffset = x, yoffset = y;
    INK = static_cast<u8>(ink), PAPER = static_cast<u8>(paper);
    FontPrintSmall(0, 0, s.c_str());
    xoffset = ox, yoffset = oy;
    INK = oi, PAPER = op;
}

// Everything is redrawn on each call, back to front: the clear comes first, and the marks must
// follow the cavern or it would cover them. The offsets are set for the game's drawing and are
// left at the play area afterwards.
void ed_draw() {
    gr_gfx_fillbox2(0, 0, ED_W, ED_H, BLACK);
    xoffset = ED_PLAY_X;
    yoffset = ED_PLAY_Y;
    draw_cavern();
    draw_marks();
    draw_tools();
    draw_props();
    draw_findings();
}
