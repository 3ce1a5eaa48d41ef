// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the files the program loads: the level set, the graphics, a replay.
#pragma once
#include <cstdio>

// The file at `path` open for binary reading if it is a regular file, else
// nullptr: a directory, a pipe or a device is a file that cannot be loaded
// (and opening never waits for a pipe's writer). `size` gets its length.
std::FILE *open_data_file(const char *path, long long *size = nullptr);
