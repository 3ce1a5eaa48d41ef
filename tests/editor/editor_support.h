// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor's tests share: the build's set0.lev opened as the
// document, and file helpers.
#pragma once
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "editor/document.h"

inline std::string build_dir() {
    const char *d = std::getenv("GROTTAN_BUILD_DIR");
    return d ? d : ".";
}
inline std::string source_dir() { return GROTTAN_SOURCE_DIR; }
inline std::string set0() { return build_dir() + "/set0.lev"; }

inline std::vector<unsigned char> file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string temp_path(const std::string &name) {
    return testing::TempDir() + "/" + name;
}

// The game's set, opened fresh, with cavern `cave` the one being edited.
inline void open_set0(int cave) {
    ASSERT_EQ(ed_open_set(set0()), "");
    EDcave = cave;
}
