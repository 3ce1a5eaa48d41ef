// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the game's window by its title, on a server where another
// program's windows are made and destroyed all the while: a window that goes
// during the walk is passed by, and the search neither fails nor ends the
// program (Xlib's own handler exits on the first BadWindow).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include "platform/allegro/xfind.h"

namespace {

// Keeps about forty named windows on the server, one made and the oldest
// destroyed at a time, until killed.
[[noreturn]] void churn() {
    Display *d = XOpenDisplay(nullptr);
    if (!d) _exit(2);
    const Window root = DefaultRootWindow(d);
    Window ring[40] = {};
    for (unsigned i = 0;; ++i) {
        Window &slot = ring[i % 40];
        if (slot) XDestroyWindow(d, slot);
        slot = XCreateSimpleWindow(d, root, 0, 0, 8, 8, 0, 0, 0);
        XStoreName(d, slot, "passing by");
        XFlush(d);
    }
}

}  // namespace

int main() {
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xfind_test: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    const Window ours = XCreateSimpleWindow(d, root, 0, 0, 8, 8, 0, 0, 0);
    XStoreName(d, ours, "the one asked for");
    XSync(d, False);

    const pid_t other = fork();
    if (other == 0) churn();
    usleep(100000);
    int wrong = 0;
    for (int i = 0; i < 1000; ++i) {
        if (xw_find_titled(d, root, "the one asked for") != ours) ++wrong;
        if (xw_find_titled(d, root, "nobody's title") != 0) ++wrong;
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    // The connection still works after the walks' errors.
    XDestroyWindow(d, ours);
    XSync(d, False);
    if (wrong) {
        std::fprintf(stderr, "xfind_test: %d of 2000 searches gave the wrong window\n", wrong);
        return 1;
    }
    std::printf("xfind_test: 2000 searches right while another program's windows came and went\n");
    return 0;
}
