// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the asset compiler: errors, files, numbers.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "assetc.h"

namespace assetc {

AssetError::AssetError(const std::string &file, int line, const std::string &msg)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + msg) {}

std::string read_text(const std::string &path, bool &ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return std::string();
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool write_bytes(const std::string &path, const Bytes &b) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    bool good = b.empty() || std::fwrite(b.data(), 1, b.size(), fp) == b.size();
    return std::fclose(fp) == 0 && good;
}

// Decimal or 0x hex, the whole token; anything else is a fault at `line`.
long parse_number(const std::string &tok, const std::string &file, int line) {
    if (tok.empty()) throw AssetError(file, line, "missing number");
    const char *s = tok.c_str();
    char *end = nullptr;
    errno = 0;
    bool neg = s[0] == '-';
    long v = std::strtol(s, &end, (tok.size() > 2 && tok[neg] == '0' && (tok[neg + 1] == 'x' || tok[neg + 1] == 'X')) ? 16 : 10);
    if (errno != 0 || end == s || *end != '\0')
        throw AssetError(file, line, "not a number: '" + tok + "'");
    return v;
}

}  // namespace assetc
