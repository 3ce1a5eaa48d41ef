// SPDX-License-Identifier: GPL-3.0-or-later
// The program shell: start-up, command line, settings file, mode loop, quit.
#pragma once
#include <string>
#include "data/types.h"
#include "shell/places.h"

extern u8 ResetHigh;
extern char VERSION[10];

// The whole life of the program; returns its exit status.
int GrottanMain(int argc, char **argv);

void cmdline(int argc, char **argv);
// How cmdline ends the program after help, version or a bad option
// (std::exit; a test or the fuzzer may catch it instead).
extern void (*cmdline_exit)(int status);
void version();
void usage();

void LoadInfo();
void SaveInfo();
