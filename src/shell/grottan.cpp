// SPDX-License-Identifier: GPL-3.0-or-later
// The executable's entry: everything happens in the core's GrottanMain.
#include "shell/shell.h"

int main(int argc, char **argv) { return GrottanMain(argc, argv); }
