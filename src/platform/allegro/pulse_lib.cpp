// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio client functions the sound output calls, each forwarded to
// libpulse once pulse_lib_load has loaded it (lazy_lib.h): a game with no
// sound server never loads it.
#include "platform/allegro/pulse_lib.h"
#include <pulse/pulseaudio.h>
#include <pulse/thread-mainloop.h>
#include "platform/lazy_lib.h"

// Keeps one list of libpulse calls and expands it twice: into forwarding functions under
// libpulse's own names, and into the table of names that pulse_lib_load checks, so the two cannot
// drift apart. Each entry gives the return type, the name, the parameters and the same parameters
// as bare arguments; parentheses keep their commas from splitting the macro's arguments. For
// pa_proplist_sets, (p, key, value) hands on the three declared parameters in order.
// pulse_lib_load must succeed before a forwarder is used, which pulse_detect and pulse_init see
// to.
#define PULSE_FUNCTIONS(X)                                                                                   \
    X(pa_threaded_mainloop *, pa_threaded_mainloop_new, (void), ())                                          \
    X(void, pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m))                                      \
    X(int, pa_threaded_mainloop_start, (pa_threaded_mainloop * m), (m))                                      \
    X(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m))                                      \
    X(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m))                                      \
    X(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m))                                    \
    X(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m))                                      \
    X(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int wait_for_accept), (m, wait_for_accept)) \
    X(pa_mainloop_api *, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m))                      \
    X(pa_proplist *, pa_proplist_new, (void), ())                                                            \
    X(int, pa_proplist_sets, (pa_proplist * p, const char *key, const char *value), (p, key, value))         \
    X(void, pa_proplist_free, (pa_proplist * p), (p))                                                        \
    X(pa_context *, pa_context_new_with_proplist, (pa_mainloop_api * api, const char *name, const pa_proplist *p), \
      (api, name, p))                                                                                        \
    X(void, pa_context_set_state_callback, (pa_context * c, pa_context_notify_cb_t cb, void *data),          \
      (c, cb, data))                                                                                         \
    X(int, pa_context_connect,                                                                               \
      (pa_context * c, const char *server, pa_context_flags_t flags, const pa_spawn_api *api),               \
      (c, server, flags, api))                                                                               \
    X(pa_context_state_t, pa_context_get_state, (const pa_context *c), (c))                                  \
    X(void, pa_context_disconnect, (pa_context * c), (c))                                                    \
    X(void, pa_context_unref, (pa_context * c), (c))                                                         \
    X(pa_stream *, pa_stream_new,                                                                            \
      (pa_context * c, const char *name, const pa_sample_spec *ss, const pa_channel_map *map),               \
      (c, name, ss, map))                                                                                    \
    X(void, pa_stream_set_state_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void *data),             \
      (s, cb, data))                                                                                         \
    X(void, pa_stream_set_write_callback, (pa_stream * s, pa_stream_request_cb_t cb, void *data),            \
      (s, cb, data))                                                                                         \
    X(void, pa_stream_set_underflow_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void *data),         \
      (s, cb, data))                                                                                         \
    X(int, pa_stream_connect_playback,                                                                       \
      (pa_stream * s, const char *dev, const pa_buffer_attr *attr, pa_stream_flags_t flags,                  \
       const pa_cvolume *volume, pa_stream *sync),                                                           \
      (s, dev, attr, flags, volume, sync))                                                                   \
    X(pa_stream_state_t, pa_stream_get_state, (const pa_stream *s), (s))                                     \
    X(const pa_buffer_attr *, pa_stream_get_buffer_attr, (pa_stream * s), (s))                               \
    X(int, pa_stream_write,                                                                                  \
      (pa_stream * s, const void *data, size_t n, pa_free_cb_t free_cb, int64_t offset, pa_seek_mode_t seek), \
      (s, data, n, free_cb, offset, seek))                                                                   \
    X(int, pa_stream_disconnect, (pa_stream * s), (s))                                                       \
    X(void, pa_stream_unref, (pa_stream * s), (s))

// A further libpulse function called by pulse_out.cpp needs an entry in the list to get a
// forwarder and be checked at load. PA_CONTEXT_IS_GOOD and PA_STREAM_IS_GOOD need none, because
// the pulse headers define them inline. Each signature must match the declaration in those
// headers, or it no longer defines the function that callers see.
PULSE_FUNCTIONS(LAZY_FORWARD)

bool pulse_lib_load() {
    // Nothing stands between the expanded entries or before nullptr, so LAZY_NAME has to supply
    // the comma after each name. The nullptr marks the end, as no count is passed along.
    static const char *const names[] = {PULSE_FUNCTIONS(LAZY_NAME) nullptr};
    // The static is initialised on the first call only, so pulse_detect and the later pulse_init
    // get the same answer from one attempt. A failure is kept as well: a library that could not be
    // opened at first is not tried again in this run. The names are looked up only once the open
    // has succeeded, and a single absent one makes the result false, on which pulse_init returns
    // -1 before it touches the mixer.
    static const bool loaded = lazy_open(GROTTAN_PULSE_SONAME, nullptr) && lazy_all_defined(names, nullptr);
    return loaded;
}
