// grottan-sim: the real start-up and mode loop over the headless back end.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "platform/headless.h"
#include "png_write.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "sim_options.h"
#include "sim_watch.h"

int main(int argc, char **argv) {
    SimOptions o;
    sim_parse_options(argc, argv, o);

    // The game prints its own texts (the banner at the quit); they go to
    // standard error so that standard output carries only what was asked for.
    std::fflush(stdout);
    int out_fd = dup(1);
    FILE *out = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
    if (!out || dup2(2, 1) < 0) {
        std::perror("grottan-sim");
        return 2;
    }
    if (!sim_watch_begin(o, out)) return 2;

    std::vector<std::string> args;
    args.push_back(o.dir + "/grottan");
    for (const std::string &a : o.game_args) args.push_back(a);
    if (!o.keys.empty()) {
        args.push_back("--play");
        args.push_back(o.keys);
    }
    std::vector<char *> argvp;
    for (std::string &a : args) argvp.push_back(&a[0]);
    argvp.push_back(nullptr);

    hl_reset();
    replay_set_sample_hook(sim_watch_sample);
    GrottanMain(static_cast<int>(args.size()), argvp.data());
    replay_set_sample_hook(nullptr);
    std::fflush(stdout);

    SimResult r = sim_watch_end();
    const SimSnapshot &s = r.snap;
    if (!o.state.empty()) {
        std::string json = "{\n  \"stop\": \"" + r.stop + "\",\n  \"retrace\": " + std::to_string(s.retrace) +
                           ",\n  \"frames\": " + std::to_string(r.frames) + ",\n  \"state_hash\": \"" + s.state_hash +
                           "\",\n  \"frame_hash\": \"" + s.frame_hash + "\",\n  \"state\": ";
        // Indent the state object one level.
        for (char c : s.state_json) {
            json += c;
            if (c == '\n') json += "  ";
        }
        while (!json.empty() && (json.back() == ' ' || json.back() == '\n')) json.pop_back();
        json += "\n}\n";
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
        if (s.shown.empty() || !png_write_indexed(o.png, s.shown.data(), s.width, s.height, s.palette))
            r.status = r.status ? r.status : 2;
    }
    std::fflush(out);
    std::fprintf(stderr, "grottan-sim: stopped (%s) at retrace %u, cavern %u, frame %u; %lu frames of play\n",
                 r.stop.empty() ? "program ended" : r.stop.c_str(), s.retrace, s.level, s.frame, r.frames);
    if (r.status == 4) std::fprintf(stderr, "grottan-sim: no --until condition came true\n");
    return r.status;
}
