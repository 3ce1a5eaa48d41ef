// SPDX-License-Identifier: GPL-3.0-or-later
// The retrace clock. Under X11 vsync() returns at once, so the game's pace
// comes from the main thread's own sleep to absolute deadlines 1/60 s apart:
// one wake-up a retrace, no timer thread, and no drift from late wake-ups.
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include "platform/allegro/allegro_backend.h"

namespace {
const long long PERIOD_NS = 1000000000LL / 60;
long long origin_ns = 0;    // tick k falls at origin_ns + k * PERIOD_NS
long long last_tick = -1;   // the last tick a wait returned on
bool running = false;

// GROTTAN_TICKLOG=path: the monotonic time of every tick and of every
// return from the wait, written out at shut-down. Unset, it costs one test.
const int LOG_MAX = 1 << 16;
bool logging = false;
long long tick_ns[LOG_MAX], wake_ns[LOG_MAX], flush_ns[LOG_MAX];
int tick_logged = 0, wake_logged = 0, flush_logged = 0;

void sleep_until(long long ns) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

// Sleeps to the first tick after the one the last wait returned on, or, when
// the game was slow and that tick has gone by, to the next one to come:
// missed ticks are not made up in a burst.
void wait_next_tick() {
    const long long now = al_now_ns();
    long long k = (now - origin_ns) / PERIOD_NS + 1;
    if (k <= last_tick) k = last_tick + 1;
    last_tick = k;
    sleep_until(origin_ns + k * PERIOD_NS);
    // When the sleep really ended: the clock's own accuracy.
    if (logging && tick_logged < LOG_MAX) tick_ns[tick_logged++] = al_now_ns();
}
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
    origin_ns = al_now_ns();
    last_tick = 0;
    running = true;
}

void al_retrace_stop() { running = false; }

// Waits for the next tick only: ticks missed while the game was slow are
// not made up in a burst. Not logged: a loop with nothing to do waits here.
void al_retrace_idle() {
    if (!running) al_retrace_start();
    wait_next_tick();
}

// The game's retrace: the same wait, and its wake-up time in the tick log.
void al_retrace_wait() {
    al_retrace_idle();
    if (logging && wake_logged < LOG_MAX) wake_ns[wake_logged++] = al_now_ns();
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
