// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of the program in a child process, so that a call which ends
// the program (exit) can be checked for its output streams and its status.
#pragma once
#include <functional>
#include <string>

struct ChildResult {
    int status;           // exit status 0..255, or -1 if the child did not exit
    int signal;           // the signal that ended the child, or 0
    std::string out;      // what it wrote on standard output
    std::string err;      // what it wrote on standard error
};

ChildResult run_child(const std::function<void()> &body);
