// SPDX-License-Identifier: GPL-3.0-or-later
// Graphics sources: character grids with a legend, compiled to raw bytes.
//   // comment        size W H        key C V
//   frame LABEL...    (then exactly H rows of exactly W legend characters)
//   fill N V
#include <sstream>
#include "assetc.h"
#include "lines.h"

namespace assetc {

// Turns the text of a graphics source into raw bytes in one pass over its lines. Lines set state
// that later ones read: size gives the frame dimensions and key fills the legend, while frame and
// fill append to the output. So a size must come before the first frame and a key before the rows
// that use it; a repeated size or key replaces the earlier one from there on. A fault throws
// AssetError with the source name and line, and the total length is checked last.
Bytes compile_gfx(const std::string &text, const std::string &name, long expected) {
    std::vector<Line> lines = split_lines(text);
    Bytes out;
    int w = 0, h = 0;
    int legend[256];
    // -1 marks a character without a key, since 0 is a legitimate value.
    for (int &v : legend) v = -1;
    size_t i = 0;
    while (i < lines.size()) {
        const Line &ln = lines[i++];
        std::vector<std::string> tok = split_words(ln.text);
        if (tok.empty() || is_comment(ln.text)) continue;
        const std::string &cmd = tok[0];
        if (cmd == "size") {
            if (tok.size() != 3) throw AssetError(name, ln.number, "size needs W H");
            long nw = parse_number(tok[1], name, ln.number), nh = parse_number(tok[2], name, ln.number);
            if (nw < 1 || nh < 1 || nw > 1024 || nh > 1024)
                throw AssetError(name, ln.number, "size out of range");
            w = static_cast<int>(nw);
            h = static_cast<int>(nh);
        } else if (cmd == "key") {
            if (tok.size() != 3 || tok[1].size() != 1)
                throw AssetError(name, ln.number, "key needs one character and a value");
            long v = parse_number(tok[2], name, ln.number);
            if (v < 0 || v > 255) throw AssetError(name, ln.number, "key value must be 0..255");
            legend[static_cast<unsigned char>(tok[1][0])] = static_cast<int>(v);
        } else if (cmd == "fill") {
            if (tok.size() != 3) throw AssetError(name, ln.number, "fill needs N V");
            long n = parse_number(tok[1], name, ln.number), v = parse_number(tok[2], name, ln.number);
            if (n < 0 || n > (1 << 20)) throw AssetError(name, ln.number, "fill count out of range");
            if (v < 0 || v > 255) throw AssetError(name, ln.number, "fill value must be 0..255");
            out.insert(out.end(), static_cast<size_t>(n), static_cast<uint8_t>(v));
        } else if (cmd == "frame") {
            // A size line rejects anything below 1, so w is 0 only while no size has been read.
            if (w == 0) throw AssetError(name, ln.number, "frame before any size");
            for (int r = 0; r < h; ++r) {
                if (i >= lines.size())
                    throw AssetError(name, ln.number, "frame ends early: needs " + std::to_string(h) + " rows");
                // Rows skip the blank and comment tests above, so an empty line or one starting
                // with // counts as a row here. Advancing i also moves the outer loop past the
                // frame.
                const Line &row = lines[i++];
                if (static_cast<int>(row.text.size()) != w)
                    throw AssetError(name, row.number, "row has " + std::to_string(row.text.size()) +
                                                           " characters, the frame is " + std::to_string(w) + " wide");
                for (char c : row.text) {
                    int v = legend[static_cast<unsigned char>(c)];
                    if (v < 0) throw AssetError(name, row.number, std::string("character '") + c + "' is not in the legend");
                    out.push_back(static_cast<uint8_t>(v));
                }
            }
        } else {
            throw AssetError(name, ln.number, "unknown line: '" + cmd + "'");
        }
    }
    if (expected >= 0 && static_cast<long>(out.size()) != expected)
        throw AssetError(name, lines.empty() ? 1 : lines.back().number,
                         "total is " + std::to_string(out.size()) + " bytes, the file must be " +
                             std::to_string(expected));
    return out;
}

}  // namespace assetc
