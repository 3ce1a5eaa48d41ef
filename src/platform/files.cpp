// SPDX-License-Identifier: GPL-3.0-or-later
// Where the platform keeps the files it writes for the player (re-bound
// keys, volumes): the directory the shell names, beside its settings file.
#include <string>
#include "platform/backend.h"
#include "platform/dirs.h"
#include "platform/gr.h"

namespace {
std::string file_dir;   // "" is the working directory
}

void gr_sys_filedir(const char *dir) { file_dir = dir ? dir : ""; }

std::string gr_file_path(const char *name) { return dir_join(file_dir, name); }
