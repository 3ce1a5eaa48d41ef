// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting source text into numbered lines and words.
#pragma once
#include <string>
#include <vector>

namespace assetc {

struct Line {
    int number;          // 1-based
    std::string text;    // without the line break and trailing blanks
};

inline std::vector<Line> split_lines(const std::string &text) {
    std::vector<Line> out;
    size_t pos = 0;
    int n = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string s = text.substr(pos, end - pos);
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
        out.push_back({++n, s});
        pos = end + 1;
    }
    return out;
}

inline std::vector<std::string> split_words(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// A comment: "//" as the first non-blank characters.
inline bool is_comment(const std::string &s) {
    size_t i = s.find_first_not_of(" \t");
    return i != std::string::npos && s.compare(i, 2, "//") == 0;
}

}  // namespace assetc
