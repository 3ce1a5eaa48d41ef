// SPDX-License-Identifier: GPL-3.0-or-later
// The retrace clock. Under X11 vsync() returns at once, so the game's pace
// comes from Allegro's timer instead: a 60 Hz callback bumps a tick count and
// wakes the loop, which sleeps on a condition variable (no core spun).
#include <allegro.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <time.h>
#include "platform/allegro/allegro_backend.h"

namespace {
std::mutex tick_lock;
std::condition_variable tick_cv;
unsigned long ticks = 0;
bool running = false;

// GROTTAN_TICKLOG=path: the monotonic time of every tick and of every
// return from the wait, written out at shut-down. Unset, it costs one test.
const int LOG_MAX = 1 << 16;
bool logging = false;
long long tick_ns[LOG_MAX], wake_ns[LOG_MAX], flush_ns[LOG_MAX];
volatile int tick_logged = 0;
int wake_logged = 0, flush_logged = 0;

long long now_ns() { return al_now_ns(); }

void on_tick() {
    if (logging && tick_logged < LOG_MAX) tick_ns[tick_logged++] = now_ns();
    {
        std::lock_guard<std::mutex> g(tick_lock);
        ++ticks;
    }
    tick_cv.notify_all();
}
END_OF_FUNCTION(on_tick)
}  // namespace

long long al_now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool al_ticklog_on() { return logging; }
void al_ticklog_flush(long long ns) {
    if (flush_logged < LOG_MAX) flush_ns[flush_logged++] = ns;
}

void al_retrace_start() {
    logging = std::getenv("GROTTAN_TICKLOG") != nullptr;
    LOCK_FUNCTION(on_tick);
    running = install_int_ex(on_tick, BPS_TO_TIMER(60)) == 0;
}

void al_retrace_stop() {
    if (running) remove_int(on_tick);
    running = false;
    tick_cv.notify_all();
}

// Waits for the next tick only: ticks missed while the game was slow are
// not made up in a burst. Without a timer it falls back to a plain sleep.
// Not logged: a loop with nothing to do waits here.
void al_retrace_idle() {
    std::unique_lock<std::mutex> g(tick_lock);
    const unsigned long seen = ticks;
    if (running)
        tick_cv.wait_for(g, std::chrono::milliseconds(100), [seen] { return ticks != seen; });
    else
        tick_cv.wait_for(g, std::chrono::microseconds(16667));
}

// The game's retrace: the same wait, and its wake-up time in the tick log.
void al_retrace_wait() {
    al_retrace_idle();
    if (logging && wake_logged < LOG_MAX) wake_ns[wake_logged++] = now_ns();
}

void al_ticklog_write() {
    const char *path = std::getenv("GROTTAN_TICKLOG");
    if (!logging || !path) return;
    std::FILE *f = std::fopen(path, "w");
    if (!f) return;
    const int n = tick_logged;
    for (int i = 0; i < n; ++i) std::fprintf(f, "tick %lld\n", tick_ns[i]);
    for (int i = 0; i < wake_logged; ++i) std::fprintf(f, "wake %lld\n", wake_ns[i]);
    for (int i = 0; i < flush_logged; ++i) std::fprintf(f, "flush %lld\n", flush_ns[i]);
    std::fclose(f);
}
