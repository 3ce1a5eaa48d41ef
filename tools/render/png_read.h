// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an 8-bit RGB PNG back, for checking what the tool wrote.
#pragma once
#include <vector>
#include "data/types.h"

// Fills rgb with w * h * 3 bytes; false if the file is not an 8-bit RGB PNG.
bool read_png_rgb(const char *path, int *w, int *h, std::vector<u8> *rgb);
