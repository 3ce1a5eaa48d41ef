// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's files are.
#include "shell/places.h"
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Where an installed game's data lies, seen from its program's directory
// (the build system knows both install places).
#ifndef GROTTAN_DATA_FROM_PROGRAM
#define GROTTAN_DATA_FROM_PROGRAM "../../../share/games/grottan"
#endif

static const char settings_file[] = "gr-conf.cfg";

std::string StartDir;
std::string ProgramDir;
bool Installed = false;

static std::string executable_dir(const char *argv0) {
    const char *slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    if (slash) {
        std::string path(argv0, slash - argv0);
        return path.empty() ? "/" : path;
    }
    // Started through PATH: ask the system where the executable is.
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = 0;
    const char *s = std::strrchr(exe, '/');
    if (!s) return "";
    std::string path(exe, s - exe);
    return path.empty() ? "/" : path;
}

static std::string current_dir() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) : std::string();
}

void EnterProgramDir(const char *argv0) {
    StartDir = current_dir();
    ProgramDir.clear();
    Installed = false;
    const std::string dir = executable_dir(argv0);
    if (dir.empty() || dir.size() > 255) return;   // stay where we are
    if (chdir(dir.c_str()) != 0) return;
    ProgramDir = current_dir();
    // Data beside the program: the build directory, or a copy of it.
    if (access("gfxdata", F_OK) == 0) return;
    if (access(GROTTAN_DATA_FROM_PROGRAM "/gfxdata", F_OK) == 0 && chdir(GROTTAN_DATA_FROM_PROGRAM) == 0)
        Installed = true;
}

std::string SettingsDirFor(bool installed, bool dir_writable, const char *xdg, const char *home) {
    if (!installed && dir_writable) return "";
    std::string base;
    if (xdg && xdg[0] == '/') base = xdg;
    else if (home && home[0] == '/') base = std::string(home) + "/.config";
    else return "";   // nowhere else to go: the working directory
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/grottan/";
}

std::string SettingsDir() {
    return SettingsDirFor(Installed, access(".", W_OK) == 0, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string SettingsPath() { return SettingsDir() + settings_file; }

std::string SettingsFallbackPath() {
    if (SettingsDir().empty()) return "";
    if (!Installed) return settings_file;   // the working directory is the program's
    return ProgramDir.empty() ? "" : ProgramDir + "/" + settings_file;
}

std::string UserFileFor(const std::string &name, const std::string &start_dir, bool for_writing) {
    if (name.empty() || name[0] == '/' || start_dir.empty()) return name;
    const std::string there = (start_dir == "/" ? "" : start_dir) + "/" + name;
    if (for_writing ? access(start_dir.c_str(), W_OK) == 0 : access(there.c_str(), F_OK) == 0) return there;
    return name;
}

std::string UserFile(const std::string &name, bool for_writing) {
    return UserFileFor(name, StartDir, for_writing);
}
