// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the route finder, grottan-solve, whether the cavern can be
// finished: the set as edited goes to a directory of its own beside the
// game's graphics, the finder runs there as a program of its own while the
// editor goes on, and its route is played by grottan-sim to read the air
// left at the exit.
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

pid_t solver = 0;
int solved_cave = 0;
std::string work;   // the directory the finder works in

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
    static const std::regex frames_re("(\\d+) frames of play"), window_re("window[^\\n]*");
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
    EDstatus = "ROUTE: " + frames + " FRAMES, AIR LEFT " + air + " OF " + std::to_string(AIR[solved_cave]);
    // The finder may give the slack of its moves as a timing window.
    if (std::regex_search(route, m, window_re)) EDstatus += ", " + m.str().substr(0, 20);
    std::fprintf(stderr, "grottan-edit: cavern %d: %s\n", solved_cave, EDstatus.c_str());
}

}  // namespace

bool ed_route_running() { return solver > 0; }

void ed_route_start() {
    if (solver > 0) {
        EDstatus = "THE ROUTE FINDER IS STILL SEARCHING";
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
    solver = run({solve, "--dir", work, "--cavern", std::to_string(EDcave), "-o", work + "/route.keys"},
                 work + "/solve.log");
    EDstatus = solver > 0 ? "ASKING THE ROUTE FINDER..." : "THE ROUTE FINDER WOULD NOT START";
}

void ed_route_poll() {
    if (solver <= 0) return;
    int status = 0;
    if (waitpid(solver, &status, WNOHANG) != solver) return;
    solver = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) report_route();
    else {
        EDstatus = "NO ROUTE FOUND TO THE EXIT";
        std::fprintf(stderr, "grottan-edit: cavern %d: %s", solved_cave, slurp(work + "/solve.log").c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}

void ed_route_stop() {
    if (solver <= 0) return;
    kill(solver, SIGTERM);
    int status = 0;
    waitpid(solver, &status, 0);
    solver = 0;
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}
