// SPDX-License-Identifier: GPL-3.0-or-later
// A whole game from the loading screen through all twenty caverns into the
// ending, played by the twenty cavern replays one after another, and
// recorded with the game's own --record.
//
//   grottan-whole-game BUILD_DIR SOLUTIONS_DIR OUT.keys
//
// The replays are keyed by frame of play from the start of their cavern. Here
// each one drives the keys while its cavern is played (LEVEL, PLAYframe);
// outside play (title, flashes and air count-down, the ending) no key is
// held, just as when a replay is run on its own from its cavern's start. The
// recording that comes out is keyed by retrace and plays the same game back.
// Prints the retrace and score at which the ending's text first shows;
// status 0 once it is shown.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "flow/game.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/shell.h"

namespace {
struct Line {
    unsigned frame;
    std::vector<std::pair<int, bool>> changes;   // key, down
};
std::vector<Line> scripts[20];
u32 text_score = 0, text_retrace = 0;
bool ending_seen = false, text_seen = false;
int furthest = -1;

bool load_script(const std::string &path, std::vector<Line> &out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string raw;
    while (std::getline(in, raw)) {
        std::string text = raw.substr(0, raw.find('#'));
        std::istringstream words(text);
        std::string w;
        if (!(words >> w)) continue;
        if (w.size() < 2 || w[0] != 'f') return false;   // frame lines only
        Line line{static_cast<unsigned>(std::strtoul(w.c_str() + 1, nullptr, 10)), {}};
        while (words >> w) {
            std::string name = w.substr(1);
            for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            int key = gr_key_by_name(name.c_str());
            if ((w[0] != '+' && w[0] != '-') || key == GRK_NONE) return false;
            line.changes.push_back({key, w[0] == '+'});
        }
        out.push_back(line);
    }
    return true;
}

void on_sample() {
    bool keys[GRK_COUNT] = {};
    if (MODE == 3) keys[GRK_SPACE] = true;                       // leave the loading screen
    if (MODE == 0 && TITLEm == 1 && !ending_seen) keys[GRK_ENTER] = true;   // start the game
    if (MODE == 2 && GAMEm == 1 && LEVEL < 20) {
        for (const Line &l : scripts[LEVEL])
            if (l.frame <= PLAYframe)
                for (auto &c : l.changes) keys[c.first] = c.second;
        if (static_cast<int>(LEVEL) > furthest) furthest = LEVEL;
    }
    // GAMEm is 5 for a moment while the last cavern is set up (its exit test
    // runs in the set-up step); the ending has begun once its reward is done.
    if (MODE == 2 && GAMEm == 5 && LASTm >= 1) ending_seen = true;
    if (ending_seen && LASTm == 3 && !text_seen) {
        text_seen = true;
        text_score = SCORE;
        text_retrace = hl_retraces();
    }
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, keys[k]);
    if (text_seen) hl_set_quit_at(hl_retraces() + 1);
    if (MODE == 2 && GAMEm == 4) hl_set_quit_at(hl_retraces() + 1);   // a death too many: give up
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BUILD_DIR SOLUTIONS_DIR OUT.keys\n", argv[0]);
        return 2;
    }
    const std::string build = argv[1], sols = argv[2], out = argv[3];
    for (int c = 0; c < 20; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.keys", c);
        if (!load_script(sols + name, scripts[c])) {
            std::fprintf(stderr, "grottan-whole-game: cannot use %s%s\n", sols.c_str(), name);
            return 2;
        }
    }
    // A scratch directory of links to the data, so the build's settings
    // file is neither read nor written.
    char tmpl[] = "/tmp/grottan-whole-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const std::string dir = tmpl;
    for (const char *f : {"gfxdata", "set0.lev", "pick.wav", "jump.wav", "die.wav", "game.mid"})
        if (symlink((build + "/" + f).c_str(), (dir + "/" + f).c_str()) != 0) return 2;
    std::string exe = dir + "/grottan", opt = "--record", file = out;
    char *gargv[] = {&exe[0], &opt[0], &file[0], nullptr};
    hl_reset();
    hl_set_sample_hook(on_sample);
    hl_set_quit_at(400000);   // far more than a whole game needs
    if (!std::freopen("/dev/null", "w", stdout)) return 2;
    GrottanMain(3, gargv);
    std::fprintf(stderr, "whole game: furthest cavern %d, ending %s, text %s at retrace %u, score %u, lives %d\n",
                 furthest, ending_seen ? "reached" : "not reached", text_seen ? "shown" : "not shown",
                 text_retrace, text_score, LIVES);
    return text_seen ? 0 : 1;
}
