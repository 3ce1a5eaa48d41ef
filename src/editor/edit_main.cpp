// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-edit: the cavern editor. Opens a level set or cavern sources,
// shows the cavern as the game draws it, and saves it as source or as a
// level set of twenty caverns.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "data/gfx.h"
#include "data/levels.h"
#include "editor/document.h"
#include "editor/window.h"
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/pointer.h"
#include "shell/places.h"
#include "shell/shell.h"

// Starts the cavern editor and runs its main loop. main reads the options and file names, enters
// the program's directory, opens a level set and then puts the cavern sources into it. That order
// is needed because ed_open_set clears the tables. EDset_path and EDprogram_dir are settled before
// the graphics start; after that each turn of the loop handles input, polls the route, draws and
// flushes.
std::string EDset_path;
std::string EDprogram_dir;

namespace fs = std::filesystem;

namespace {

const char *const usage_text =
    "usage: grottan-edit [FILE.lev | FILE.cave ...] [--cavern N] [--scale N]\n"
    "Draws Grottan caverns and plays them at once. A level set is opened and saved\n"
    "whole; a cavern source NN.cave goes into cavern NN (others from --cavern N on)\n"
    "of the game's own set. A level set that does not exist yet is made on saving.\n";

// The number a cavern source's name gives it: "07.cave" is cavern 7.
int number_of(const fs::path &p) {
    const std::string s = p.stem().string();
    // Exactly two digits are needed, so "7.cave" and "007.cave" give -1, and so does "25.cave" by
    // the limit below. main then numbers such files itself.
    if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return -1;
    const int n = std::atoi(s.c_str());
    return n < NUM_CAVERNS ? n : -1;
}

}  // namespace

// Returns 2 for a command line it cannot use, 1 when a file does not open, and 0 otherwise.
int main(int argc, char **argv) {
    std::vector<fs::path> files;
    int cavern = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (a == "-v" || a == "--version") {
            std::printf("grottan-edit %s\n", VERSION);
            return 0;
        }
        // An option given last, without its value, does not match here and is reported below as
        // unknown.
        if ((a == "--cavern" || a == "--scale") && i + 1 < argc) {
            char *end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // *end is not zero when anything follows the number, so "5x" is refused.
            const bool bad = *end || (a == "--cavern" ? v < 0 || v >= NUM_CAVERNS : v < 1 || v > 4);
            if (bad) {
                std::fprintf(stderr, "grottan-edit: %s takes %s\n", a.c_str(), a == "--cavern" ? "0..19" : "1..4");
                return 2;
            }
            (a == "--cavern" ? cavern : gr_scale) = static_cast<int>(v);
            continue;
        }
        // A single "-" is not an option and is taken as a file name.
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "grottan-edit: unknown option %s\n%s", a.c_str(), usage_text);
            return 2;
        }
        // Made absolute before EnterProgramDir is called, so the names do not depend on the
        // current directory afterwards.
        files.push_back(fs::absolute(a));
    }

    // The game's graphics and set: beside the program, or for an installed
    // game where its data is kept. The route finder lies beside the editor.
    EnterProgramDir(argc > 0 ? argv[0] : nullptr);
    EDprogram_dir = ProgramDir.empty() ? fs::current_path().string() : ProgramDir;
    const std::string data_dir = fs::current_path().string();
    const fs::path here = StartDir.empty() ? fs::current_path() : fs::path(StartDir);

    fs::path set;
    std::vector<fs::path> caves;
    for (const fs::path &f : files) {
        if (f.extension() == ".cave") {
            caves.push_back(f);
        } else if (set.empty()) {
            set = f;
        } else {
            std::fprintf(stderr, "grottan-edit: one level set at a time\n");
            return 2;
        }
    }
    const bool new_set = !set.empty() && !fs::exists(set);
    // A set that does not exist yet starts as a copy of the game's own set in memory, while
    // EDset_path below keeps the new name.
    const std::string opened = ed_open_set(set.empty() || new_set ? data_dir + "/set0.lev" : set.string());
    if (!opened.empty()) {
        std::fprintf(stderr, "grottan-edit: %s\n", opened.c_str());
        return 1;
    }
    int next = cavern < 0 ? 0 : cavern, first = -1;
    for (const fs::path &c : caves) {
        // Only sources without a number use up next. With --cavern 18, three of them go to 18, 19
        // and, as 20 % 20, to 0.
        const int at = number_of(c) >= 0 ? number_of(c) : next++;
        const std::string why = ed_open_cave(c.string(), at % NUM_CAVERNS);
        if (!why.empty()) {
            std::fprintf(stderr, "grottan-edit: %s\n", why.c_str());
            return 1;
        }
        if (first < 0) first = at % NUM_CAVERNS;
    }
    // The game's own set0.lev is not chosen by default: without a named set, the path is beside
    // the first cavern source, or else in the starting directory.
    EDset_path = !set.empty() ? set.string()
               : !caves.empty() ? (caves[0].parent_path() / "caverns.lev").string()
                                : (here / "grottan-set.lev").string();
    // --cavern wins over the first source opened, and cavern 0 is shown when there is neither.
    EDcave = cavern >= 0 ? cavern : first >= 0 ? first : 0;
    if (new_set) EDstatus = "A NEW SET: CTRL+S SAVES IT AS " + fs::path(EDset_path).filename().string();

    loadgfx();
    cheat_lives = 3;
    gr_sys_filedir(fs::path(SettingsPath()).parent_path().c_str());
    cl_width = ED_W;
    cl_height = ED_H;
    gr_gfx_init();
    gr_mouse_init();
    gr_gfx_palset(PALmain);
    std::fprintf(stderr, "grottan-edit: editing cavern %d of %s\n", EDcave, EDset_path.c_str());
    // When ed_handle_input returns false, the loop ends without drawing another frame.
    while (ed_handle_input()) {
        ed_route_poll();
        ed_draw();
        gr_gfx_flush();
    }
    ed_route_stop();
    gr_gfx_shutdown();
    return 0;
}
