// SPDX-License-Identifier: GPL-3.0-or-later
// Allegro's software synthesiser wants a GUS-style directory: a default.cfg
// that lists "program file" lines, "drumset" before the drum notes, with the
// files named relative to that directory. Debian's freepats comes with a
// config in timidity's form instead, so at start-up we build such a directory
// in the user's cache: one symbolic link per patch and a default.cfg naming
// the links. Nothing here includes Allegro.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "platform/allegro/allegro_backend.h"

namespace {
const char *const timidity_configs[] = {"/etc/timidity/freepats.cfg",
                                        "/usr/share/doc/freepats/examples/freepats.cfg"};

// True when `d` is a directory the program may write in, made with its
// parents if need be.
bool writable_dir(const std::string &d) {
    std::error_code err;
    std::filesystem::create_directories(d, err);
    return std::filesystem::is_directory(d, err) && access(d.c_str(), W_OK) == 0;
}

std::string cache_dir() {
    const char *xdg = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    std::string d;
    if (xdg && *xdg == '/') d = std::string(xdg) + "/grottan/patches";
    else if (home && *home == '/') d = std::string(home) + "/.cache/grottan/patches";
    if (!d.empty() && writable_dir(d)) return d;
    d = "/tmp/grottan-patches-" + std::to_string(getuid());
    return writable_dir(d) ? d : std::string();
}

// A link `name` in `dir` pointing at `target`, replaced if it points elsewhere.
bool link_to(const std::string &dir, const std::string &name, const std::string &target) {
    const std::string path = dir + "/" + name;
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n >= 0) {
        buf[n] = 0;
        if (target == buf) return true;
    }
    unlink(path.c_str());
    return symlink(target.c_str(), path.c_str()) == 0;
}

std::string built;
}  // namespace

const char *al_patch_config() {
    if (!built.empty()) return built.c_str();
    std::FILE *in = nullptr;
    for (const char *c : timidity_configs)
        if ((in = std::fopen(c, "r"))) break;
    if (!in) return nullptr;
    const std::string dir = cache_dir();
    if (dir.empty()) { std::fclose(in); return nullptr; }

    const std::string cfg = dir + "/default.cfg", tmp = cfg + ".new";
    std::FILE *out = std::fopen(tmp.c_str(), "w");
    if (!out) { std::fclose(in); return nullptr; }
    std::string patch_dir = "/usr/share/midi/freepats";
    bool drums = false;
    int written = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, in)) {
        char word[512], file[512];
        const int got = std::sscanf(line, " %511s %511s", word, file);
        if (got < 1 || word[0] == '#') continue;
        if (!std::strcmp(word, "dir") && got == 2) { patch_dir = file; continue; }
        if (!std::strcmp(word, "drumset")) { drums = true; std::fputs("drumset 0\n", out); continue; }
        if (!std::strcmp(word, "bank")) { drums = false; std::fputs("bank 0\n", out); continue; }
        char *end = nullptr;
        const long prog = std::strtol(word, &end, 10);
        if (*end || got < 2 || prog < 0 || prog > 127) continue;
        std::string target = file[0] == '/' ? std::string(file) : patch_dir + "/" + file;
        if (target.size() < 4 || target.compare(target.size() - 4, 4, ".pat") != 0) target += ".pat";
        if (access(target.c_str(), R_OK) != 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "%c%03ld.pat", drums ? 'd' : 't', prog);
        if (!link_to(dir, name, target)) continue;
        std::fprintf(out, "%ld %s\n", prog, name);
        ++written;
    }
    std::fclose(in);
    if (std::fclose(out) != 0 || written == 0 || std::rename(tmp.c_str(), cfg.c_str()) != 0) {
        unlink(tmp.c_str());
        return nullptr;
    }
    built = cfg;
    return built.c_str();
}
