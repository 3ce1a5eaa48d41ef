// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-sim: the real start-up and mode loop over the headless back end.
#include <dirent.h>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "platform/headless.h"
#include "platform/pause_sign.h"
#include "platform/volume.h"
#include "png_write.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "sim_options.h"
#include "sim_watch.h"

namespace {
// Runs the game's own main program once, by default inside a temporary directory of links, and
// reports on the state it ended in. The watch is started before the game and fed by a sample hook
// during it; its result then supplies the JSON, the two pictures and the exit status. Standard
// output is set aside first, since the game prints there too. The scratch directory is removed
// before the reports are written.
const char kSettings[] = "gr-conf.cfg";

bool copy_file(const std::string &from, const std::string &to) {
    FILE *in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE *out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

// A run must not depend on, or change, the settings file a player keeps in
// the data directory: it runs in a scratch directory of links to the data.
std::string make_scratch(const SimOptions &o) {
    char tmpl[] = "/tmp/grottan-sim-XXXXXX";
    // Only this failure gives an empty string, which stops the run; links or settings that cannot
    // be made are reported and the run goes on.
    if (!mkdtemp(tmpl)) return "";
    std::string scratch = tmpl;
    if (DIR *d = opendir(o.dir.c_str())) {
        while (dirent *e = readdir(d)) {
            // The player's settings are left out because a link would let the run read them and
            // write through to them.
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..") || !std::strcmp(e->d_name, kSettings))
                continue;
            if (symlink((o.dir + "/" + e->d_name).c_str(), (scratch + "/" + e->d_name).c_str()) != 0) {
                std::perror(e->d_name);
            }
        }
        closedir(d);
    } else {
        std::perror(o.dir.c_str());
    }
    // A copy, not a link, so that changes made by the run stay in the scratch directory.
    if (!o.settings.empty() && !copy_file(o.settings, scratch + "/" + kSettings)) std::perror(o.settings.c_str());
    return scratch;
}

// Links and the files the run wrote go; the directory is removed if empty.
void remove_scratch(const std::string &scratch) {
    if (DIR *d = opendir(scratch.c_str())) {
        std::vector<std::string> names;
        // The names are gathered first so that nothing is deleted while the directory is still
        // being read.
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
        for (const std::string &n : names) {
            std::string p = scratch + "/" + n;
            struct stat st;
            // lstat looks at the link itself; stat would follow it to the data file and the link
            // would be left behind. Other files the run made are named and kept, and then rmdir
            // leaves the directory standing.
            if (lstat(p.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || n == kSettings)) unlink(p.c_str());
            else std::fprintf(stderr, "grottan-sim: the run left %s\n", p.c_str());
        }
    }
    rmdir(scratch.c_str());
}
}  // namespace

int main(int argc, char **argv) {
    SimOptions o;
    sim_parse_options(argc, argv, o);

    // The game prints its own texts (the banner at the quit); they go to
    // standard error so that standard output carries only what was asked for.
    std::fflush(stdout);
    // The duplicate keeps the real standard output reachable through out after descriptor 1 is
    // pointed at standard error below.
    int out_fd = dup(1);
    FILE *out = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
    if (!out || dup2(2, 1) < 0) {
        std::perror("grottan-sim");
        return 2;
    }
    if (!sim_watch_begin(o, out)) return 2;

    std::string run_dir = o.dir;
    if (!o.in_place) {
        run_dir = make_scratch(o);
        if (run_dir.empty()) {
            std::perror("grottan-sim: scratch directory");
            return 2;
        }
    }
    std::vector<std::string> args;
    // The game gets a program path inside the run directory, though no such file has to exist for
    // this call.
    args.push_back(run_dir + "/grottan");
    for (const std::string &a : o.game_args) args.push_back(a);
    if (!o.keys.empty()) {
        args.push_back("--play");
        args.push_back(o.keys);
    }
    std::vector<char *> argvp;
    // These pointers reach into the strings of args, so args must not change from here until
    // GrottanMain returns.
    for (std::string &a : args) argvp.push_back(&a[0]);
    argvp.push_back(nullptr);

    hl_reset();
    replay_set_sample_hook(sim_watch_sample);
    GrottanMain(static_cast<int>(args.size()), argvp.data());
    // The hook is taken out before sim_watch_end, so no further samples arrive while the result is
    // collected.
    replay_set_sample_hook(nullptr);
    std::fflush(stdout);
    if (!o.in_place) remove_scratch(run_dir);

    SimResult r = sim_watch_end();
    const SimSnapshot &s = r.snap;
    if (!o.state.empty()) {
        std::string json = "{\n  \"stop\": \"" + r.stop + "\",\n  \"retrace\": " + std::to_string(s.retrace) +
                           ",\n  \"frames\": " + std::to_string(r.frames) + ",\n  \"state_hash\": \"" + s.state_hash +
                           "\",\n  \"frame_hash\": \"" + s.frame_hash + "\",\n  \"state\": ";
        // Indent the state object one level.
        for (char c : s.state_json) {
            // Two spaces follow every newline, so "{", newline, "}" has its closing brace moved in
            // by two. A newline at the very end would leave stray spaces, which the next loop
            // trims.
            json += c;
            if (c == '\n') json += "  ";
        }
        while (!json.empty() && (json.back() == ' ' || json.back() == '\n')) json.pop_back();
        json += "\n}\n";
        // "-" means the saved stream, because stdout now leads to standard error; out is shared
        // and therefore not closed below.
        FILE *fp = o.state == "-" ? out : std::fopen(o.state.c_str(), "w");
        if (!fp) {
            std::perror(o.state.c_str());
            r.status = r.status ? r.status : 2;
        } else {
            std::fputs(json.c_str(), fp);
            if (fp != out) std::fclose(fp);
        }
    }
    if (!o.png.empty()) {
        // A run that ended without a frame counts as a failed write. Status 2 is set only where
        // the run had none, so an earlier status such as 4 survives.
        if (s.shown.empty() || !png_write_indexed(o.png, s.shown.data(), s.width, s.height, s.palette))
            r.status = r.status ? r.status : 2;
    }
    if (!o.window_png.empty()) {
        // The window paints its sign in the palette's brightest and darkest colours.
        std::vector<u8> window = s.shown;
        // The sign goes onto a copy, which leaves the frame in the snapshot as the game drew it.
        if (s.pause_sign && !window.empty()) {
            u8 ink = 255, paper = 0;
            vol_overlay_colours(s.palette, &ink, &paper);
            pause_sign_paint(window.data(), s.width, s.width, s.height, pause_sign_x(), pause_sign_y(), 1, ink, paper);
        }
        if (window.empty() || !png_write_indexed(o.window_png, window.data(), s.width, s.height, s.palette))
            r.status = r.status ? r.status : 2;
    }
    std::fflush(out);
    std::fprintf(stderr, "grottan-sim: stopped (%s) at retrace %u, cavern %u, frame %u; %lu frames of play\n",
                 r.stop.empty() ? "program ended" : r.stop.c_str(), s.retrace, s.level, s.frame, r.frames);
    if (r.status == 4) std::fprintf(stderr, "grottan-sim: no --until condition came true\n");
    return r.status;
}
