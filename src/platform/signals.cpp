// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that ask the program to stop. From the first line of main on,
// SIGINT, SIGTERM and SIGHUP only raise the quit request, which the mode
// loop treats like F10; before the display is open nothing needs undoing,
// and the program leaves at once by the same signal.
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>
#include "platform/backend.h"
#include "platform/gr.h"

namespace {
const int quit_signals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t caught = 0;   // the first signal that asked to quit

// The first signal asks for the orderly quit; a second one while that is
// still pending ends the program at once, should a loop not listen.
void on_quit_signal(int sig) {
    if (gr_quit_request) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    if (!caught) caught = sig;
    gr_quit_request = 1;
}

void quit_signal_set(sigset_t *set) {
    sigemptyset(set);
    for (int s : quit_signals) sigaddset(set, s);
}
}  // namespace

void gr_sys_catch_signals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_quit_signal;
    sa.sa_flags = SA_RESTART;
    quit_signal_set(&sa.sa_mask);
    // Also where the shell that started us ignores SIGINT (a job started
    // with &): the player's kill must not be lost.
    for (int s : quit_signals) sigaction(s, &sa, nullptr);
    // Past the file-size limit a write fails, and the old file stays.
    signal(SIGXFSZ, SIG_IGN);
}

void gr_sys_hold_signals(bool hold) {
    sigset_t set;
    quit_signal_set(&set);
    pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void gr_sys_leave_if_signalled() {
    const int sig = caught;
    if (!sig) return;
    signal(sig, SIG_DFL);
    gr_sys_hold_signals(false);
    raise(sig);
    _exit(128 + sig);   // only should the signal have been blocked elsewhere
}

void gr_sys_forget_signals() { caught = 0; }
