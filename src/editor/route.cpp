// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the route finder, grottan-solve, whether the cavern can be
// finished: the set as edited goes to a directory of its own beside the
// game's graphics, the finder runs there as a program of its own while the
// editor goes on, and its route is played by grottan-sim to read the air
// left at the exit. Then the finder measures, again in the background, the
// route's timing window: the fewest frames a press on it may be off by and
// the cavern still be finished.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>
#include "data/levels.h"
#include "editor/document.h"
#include "editor/window.h"

extern char **environ;

namespace {

pid_t solver = 0;     // the route search, then the measure of its window
bool measuring = false;   // the solver at work is the measure
int solved_cave = 0;
std::string work;   // the directory the finder works in
std::string route_said;   // what the route finder found, before its window
std::string answer;       // the whole answer, its window included
std::vector<u8> asked;    // the cavern as it was when asked about

std::string beside_editor(const char *name) {
    const std::string here = EDprogram_dir + "/" + name;
    return access(here.c_str(), X_OK) == 0 ? here : "";
}

pid_t run(const std::vector<std::string> &args, const std::string &log) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : 0;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The finder has a route: play it to the exit and read the air left.
void report_route() {
    const std::string keys = work + "/route.keys", state = work + "/state.json";
    const std::string route = slurp(keys);
    std::smatch m;
    std::string frames = "?";
    static const std::regex frames_re("(\\d+) frames of play");
    if (std::regex_search(route, m, frames_re)) frames = m[1];
    const std::string sim = beside_editor("grottan-sim");
    std::string air = "?";
    if (!sim.empty()) {
        const pid_t p = run({sim, "--dir", work, "--cavern", std::to_string(solved_cave), "--keys", keys, "--until",
                             "completed,dead", "--frames", "20000", "--state", state},
                            work + "/sim.log");
        int status = 0;
        if (p > 0) waitpid(p, &status, 0);
        static const std::regex air_re("\"cAIR\"\\s*:\\s*(\\d+)");
        const std::string js = slurp(state);
        if (std::regex_search(js, m, air_re)) air = std::to_string(std::stoi(m[1]) - 32);
    }
    route_said = "ROUTE: " + frames + " FRAMES, AIR LEFT " + air + " OF " + std::to_string(AIR[solved_cave]);
    answer = route_said + ", MEASURING ITS WINDOW...";
    EDstatus = "A ROUTE: MEASURING ITS TIMING WINDOW...";
    std::fprintf(stderr, "grottan-edit: cavern %d: %s\n", solved_cave, route_said.c_str());
}

// The frames a player has for the tightest press: the same measure as the
// caverns' report, 8 meaning 8 or more. A frame of play lasts 50 ms at the
// game's default speed.
void report_window() {
    static const std::regex window_re("window (\\d+)");
    std::smatch m;
    const std::string said = slurp(work + "/window.log");
    if (!std::regex_search(said, m, window_re)) {
        answer = route_said;
        EDstatus = "A ROUTE, BUT ITS WINDOW WAS NOT MEASURED";
        std::fprintf(stderr, "grottan-edit: cavern %d: no timing window: %s", solved_cave, said.c_str());
        return;
    }
    const int w = std::stoi(m[1]);
    const std::string window =
        "WINDOW " + std::to_string(w) + (w >= 8 ? "+" : "") + " FRAMES (" + std::to_string(w * 50) + " MS)";
    answer = route_said + ", " + window;
    EDstatus = "A ROUTE, " + window;
    std::fprintf(stderr, "grottan-edit: cavern %d: %s\n", solved_cave, answer.c_str());
}

void finish() {
    solver = 0;
    measuring = false;
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}

}  // namespace

bool ed_route_running() { return solver > 0; }

std::string ed_route_answer() {
    return EDcave == solved_cave && !answer.empty() && ed_record(EDcave) == asked ? answer : "";
}

void ed_route_start() {
    if (solver > 0) {
        EDstatus = measuring ? "THE ROUTE FINDER IS STILL MEASURING" : "THE ROUTE FINDER IS STILL SEARCHING";
        return;
    }
    if (ed_has_error(EDcave)) {
        EDstatus = "MEND THE ERRORS FIRST";
        return;
    }
    const std::string solve = beside_editor("grottan-solve");
    if (solve.empty()) {
        EDstatus = "NO ROUTE FINDER (GROTTAN-SOLVE) BESIDE THE EDITOR";
        return;
    }
    char dir[] = "/tmp/grottan-edit-XXXXXX";
    if (!mkdtemp(dir)) {
        EDstatus = "NO ROOM FOR THE ROUTE FINDER";
        return;
    }
    work = dir;
    const std::vector<u8> set = ed_set_bytes();
    std::ofstream(work + "/set0.lev", std::ios::binary).write(reinterpret_cast<const char *>(set.data()),
                                                              static_cast<std::streamsize>(set.size()));
    std::error_code ec;
    // The graphics are the game's own: the editor works in their directory.
    std::filesystem::create_directory_symlink(std::filesystem::current_path() / "gfxdata", work + "/gfxdata", ec);
    solved_cave = EDcave;
    asked = ed_record(EDcave);
    answer.clear();
    solver = run({solve, "--dir", work, "--cavern", std::to_string(EDcave), "-o", work + "/route.keys"},
                 work + "/solve.log");
    EDstatus = solver > 0 ? "ASKING THE ROUTE FINDER..." : "THE ROUTE FINDER WOULD NOT START";
}

void ed_route_poll() {
    if (solver <= 0) return;
    int status = 0;
    if (waitpid(solver, &status, WNOHANG) != solver) return;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (measuring) {
        report_window();
        finish();
        return;
    }
    if (!ok) {
        EDstatus = "NO ROUTE FOUND TO THE EXIT";
        answer = "THE ROUTE FINDER FOUND NO WAY TO THE EXIT";
        std::fprintf(stderr, "grottan-edit: cavern %d: %s", solved_cave, slurp(work + "/solve.log").c_str());
        finish();
        return;
    }
    report_route();
    solver = run({beside_editor("grottan-solve"), "--dir", work, "--cavern", std::to_string(solved_cave), "--latitude",
                  work + "/route.keys"},
                 work + "/window.log");
    measuring = solver > 0;
    if (!measuring) {
        answer = route_said;
        EDstatus = "A ROUTE (ITS WINDOW COULD NOT BE MEASURED)";
        finish();
    }
}

void ed_route_stop() {
    if (solver <= 0) return;
    kill(solver, SIGTERM);
    int status = 0;
    waitpid(solver, &status, 0);
    finish();
}
