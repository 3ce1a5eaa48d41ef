// SPDX-License-Identifier: GPL-3.0-or-later
// Paths of the player's files: joined, cut to their directory, and their
// directories made. (std::filesystem would do it, but brings the library's
// locale and stream machinery into the program: some 400 kB more memory.)
#pragma once
#include <string>

// `name` in `dir`: `name` itself when it is absolute or `dir` is empty.
std::string dir_join(const std::string &dir, const std::string &name);
// The directory of `path` without its last name: "a/b" for "a/b/c" and for
// "a/b/", "/" for "/c", "" for "c".
std::string dir_of(const std::string &path);
// Makes `dir` and every directory above it that is missing. A directory
// that cannot be made is left for the file's own open to report.
void dir_make(const std::string &dir);
// Where the program keeps what it can make again: $XDG_CACHE_HOME/grottan,
// else ~/.cache/grottan; "" when neither names an absolute directory.
std::string dir_cache(const char *xdg_cache_home, const char *home);
