// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child.h"
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

// Runs a callback in a forked child with standard output and error turned into pipes, drains both
// to end of file in the parent, then collects the exit status or signal.
static std::string slurp(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
}

ChildResult run_child(const std::function<void()> &body) {
    // Text still buffered at the fork would be copied and printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]); close(err[0]); close(out[1]); close(err[1]);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    // A write end left open here would keep read from ever seeing end of file.
    close(out[1]);
    close(err[1]);
    ChildResult r;
    // Outputs are small; read stderr after stdout without risk of a full pipe.
    r.out = slurp(out[0]);
    r.err = slurp(err[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    return r;
}
