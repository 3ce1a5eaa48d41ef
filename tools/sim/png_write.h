// SPDX-License-Identifier: GPL-3.0-or-later
// An 8-bit indexed picture written as PNG.
#pragma once
#include <string>
#include "data/types.h"

// `pal` holds 256 entries of red, green and blue, each 0 to 63. Returns false
// (with the reason on stderr) when the file cannot be written.
bool png_write_indexed(const std::string &path, const u8 *pixels, int width, int height, const u8 *pal);
