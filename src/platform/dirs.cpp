// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dirs.h"
#include <sys/stat.h>

std::string dir_join(const std::string &dir, const std::string &name) {
    if (dir.empty() || (!name.empty() && name[0] == '/')) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string dir_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // The end moves back over a run of slashes: for "a//c" the last slash is at 2, and `end` drops
    // to 1, giving "a".
    size_t end = slash;
    while (end > 0 && path[end - 1] == '/') --end;   // "a//c" is in "a"
    return end == 0 ? "/" : path.substr(0, end);
}

void dir_make(const std::string &dir) {
    // Starting at 1 skips the leading slash, so "/a/b" makes "/a" and then "/a/b"; an empty `dir`
    // makes nothing. Results are ignored, since mkdir also fails for a directory that exists.
    for (size_t at = 1; at <= dir.size(); ++at)
        if (at == dir.size() || dir[at] == '/') mkdir(dir.substr(0, at).c_str(), 0777);   // umask applies
}

std::string dir_cache(const char *xdg, const char *home) {
    std::string base;
    if (xdg && xdg[0] == '/') base = xdg;
    else if (home && home[0] == '/') base = home;
    else return "";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    return base + (xdg && xdg[0] == '/' ? "" : "/.cache") + "/grottan";
}
