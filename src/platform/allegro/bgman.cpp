// SPDX-License-Identifier: GPL-3.0-or-later
// Allegro's work in the background without its background thread.
//
// Left alone, Allegro starts a thread that wakes about a thousand times a
// second to look for X input and to top up the sound driver. The game reads
// its keys once a retrace, so it pumps the X input itself right before each
// key sample; the sound driver's callbacks get a thread of their own that
// wakes only as often as its buffer needs. Allegro's manager is told which
// functions to call, so it is given ours before allegro_init looks at it.
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <time.h>
#include "platform/allegro/allegro_backend.h"

// Allegro's X state; its first member is the library's own connection.
extern "C" char _xwin[];

namespace {
const int MAX_FUNCS = 8;

Display *allegro_display() { return *reinterpret_cast<Display **>(_xwin); }

// Whether Allegro's connection has anything for its input handler: events
// already read into the queue, or bytes waiting on the socket. The handler
// begins with a round trip to the server, which is not worth making sixty
// times a second for nothing.
bool input_waiting() {
    Display *d = allegro_display();
    if (!d) return false;
    if (XEventsQueued(d, QueuedAlready) > 0) return true;
    pollfd p = {ConnectionNumber(d), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// Callbacks registered while the sound is being set up are the sound
// driver's; every other one (the X input handler) is the main thread's.
struct Slot {
    bg_func f;
    bool sound;
};
Slot slots[MAX_FUNCS];
int slot_count = 0;
bool registering_sound = false;

// Held while any callback runs, and by Allegro's disable_interrupts, so the
// two pumps never run one callback at the same time as the other.
std::recursive_mutex run_lock;
std::atomic<int> disabled{0};

std::thread sound_thread;
std::atomic<bool> sound_thread_quit{false};

int bg_init() { return 0; }

void bg_exit() {
    std::lock_guard<std::recursive_mutex> g(run_lock);
    slot_count = 0;
}

int bg_register(bg_func f) {
    std::lock_guard<std::recursive_mutex> g(run_lock);
    if (slot_count == MAX_FUNCS) return -1;
    slots[slot_count++] = {f, registering_sound};
    return 0;
}

int bg_unregister(bg_func f) {
    std::lock_guard<std::recursive_mutex> g(run_lock);
    for (int i = 0; i < slot_count; ++i)
        if (slots[i].f == f) {
            for (int j = i + 1; j < slot_count; ++j) slots[j - 1] = slots[j];
            --slot_count;
            return 0;
        }
    return -1;
}

void bg_enable() {
    --disabled;
    run_lock.unlock();
}

void bg_disable() {
    run_lock.lock();
    ++disabled;
}

int bg_disabled() { return disabled.load() > 0; }

void run(bool sound) {
    std::lock_guard<std::recursive_mutex> g(run_lock);
    for (int i = 0; i < slot_count; ++i)
        if (slots[i].sound == sound) slots[i].f(1);
}

bool any_sound() {
    std::lock_guard<std::recursive_mutex> g(run_lock);
    for (int i = 0; i < slot_count; ++i)
        if (slots[i].sound) return true;
    return false;
}

// The sound driver writes at most one fragment a call; waking twice a
// fragment keeps its buffer at least half a fragment ahead of the device.
std::atomic<long> sound_wake_ns{5000000};

void sound_loop() {
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!sound_thread_quit.load()) {
        run(true);
        next.tv_nsec += sound_wake_ns.load();
        while (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec))
            next = now;   // late: no burst of calls to catch up
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}
}  // namespace

void al_bg_install() {
    _bg_man_pthreads.init = bg_init;
    _bg_man_pthreads.exit = bg_exit;
    _bg_man_pthreads.register_func = bg_register;
    _bg_man_pthreads.unregister_func = bg_unregister;
    _bg_man_pthreads.enable_interrupts = bg_enable;
    _bg_man_pthreads.disable_interrupts = bg_disable;
    _bg_man_pthreads.interrupts_disabled = bg_disabled;
}

// What the program drew on Allegro's screen since the last pump goes out
// with the next flush of the connection; the input handler flushes it too.
void al_bg_pump_input() {
    if (input_waiting()) {
        run(false);
    } else if (Display *d = allegro_display()) {
        XFlush(d);
    }
}

void al_bg_sound_setup_begin() { registering_sound = true; }

void al_bg_sound_setup_end(long wake_ns) {
    registering_sound = false;
    sound_wake_ns = wake_ns;
    if (any_sound() && !sound_thread.joinable()) {
        sound_thread_quit = false;
        sound_thread = std::thread(sound_loop);
    }
}

void al_bg_sound_stop() {
    if (!sound_thread.joinable()) return;
    sound_thread_quit = true;
    sound_thread.join();
}
