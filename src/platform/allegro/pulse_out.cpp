// SPDX-License-Identifier: GPL-3.0-or-later
// Allegro's mixer played straight into PulseAudio. Through the library's
// ALSA driver and ALSA's PulseAudio plug-in the output costs two threads
// that wake about sixty times a second each, whether anything sounds or
// not: ours to top the driver up and the plug-in's client. Here the sound
// server asks for each fragment itself, and the mixer fills it right in the
// client's own thread: one wake a fragment and no thread of ours. The
// buffer is the same as through ALSA (three fragments), so an effect is
// heard no later, and the mixer still reads one fragment at a time.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <pulse/pulseaudio.h>
#include <pulse/thread-mainloop.h>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "platform/allegro/allegro_backend.h"
#include "platform/allegro/pulse_lib.h"

namespace {
const int DIGI_PULSE = AL_ID('G', 'P', 'A', 'U');
const int CHANNELS = 2;
const int FRAME_BYTES = CHANNELS * 2;   // signed 16-bit stereo

int out_rate = 44100, out_fragment = 1024, out_fragments = 3;
pa_threaded_mainloop *loop = nullptr;
pa_context *context = nullptr;
pa_stream *stream = nullptr;
std::vector<unsigned short> block;   // one fragment, mixed
int underflows = 0;

size_t fragment_bytes() { return static_cast<size_t>(out_fragment) * FRAME_BYTES; }

void signal_loop(void *) { pa_threaded_mainloop_signal(loop, 0); }
void on_context(pa_context *, void *) { signal_loop(nullptr); }
void on_stream(pa_stream *, void *) { signal_loop(nullptr); }
void on_underflow(pa_stream *, void *) { ++underflows; }

// The server's request, in its own thread: whole fragments only, so the
// mixer reads the way it always did; a smaller request is met together
// with the next.
void on_request(pa_stream *s, size_t writable, void *) {
    while (writable >= fragment_bytes()) {
        _mix_some_samples(reinterpret_cast<uintptr_t>(block.data()), 0, TRUE);
        if (pa_stream_write(s, block.data(), fragment_bytes(), nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        writable -= fragment_bytes();
    }
}

void close_all() {
    if (loop) pa_threaded_mainloop_stop(loop);
    if (stream) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    if (loop) pa_threaded_mainloop_free(loop);
    stream = nullptr;
    context = nullptr;
    loop = nullptr;
}

// Waits, with the loop locked, until the context and the stream are ready
// or one of them has failed.
bool wait_ready() {
    for (;;) {
        const pa_context_state_t c = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(c)) return false;
        if (c == PA_CONTEXT_READY) {
            if (!stream) return true;
            const pa_stream_state_t s = pa_stream_get_state(stream);
            if (!PA_STREAM_IS_GOOD(s)) return false;
            if (s == PA_STREAM_READY) return true;
        }
        pa_threaded_mainloop_wait(loop);
    }
}

bool open_stream() {
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    // The sound server's mixer shows the game by its name and icon, and
    // may treat its sound as a game's.
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "grottan");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Grottan", props);
    pa_proplist_free(props);
    if (!context) return false;
    pa_context_set_state_callback(context, on_context, nullptr);
    // No server started for the game: without one the ALSA driver is tried.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    pa_threaded_mainloop_lock(loop);
    bool ok = pa_threaded_mainloop_start(loop) == 0 && wait_ready();
    if (ok) {
        const pa_sample_spec spec = {PA_SAMPLE_S16LE, static_cast<uint32_t>(out_rate), CHANNELS};
        stream = pa_stream_new(context, "Grottan", &spec, nullptr);
        ok = stream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(stream, on_stream, nullptr);
        pa_stream_set_write_callback(stream, on_request, nullptr);
        pa_stream_set_underflow_callback(stream, on_underflow, nullptr);
        // The whole buffer queued before it starts, a request for each
        // fragment played; no timing updates, which would wake the thread.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(fragment_bytes() * static_cast<size_t>(out_fragments));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(fragment_bytes());
        attr.fragsize = static_cast<uint32_t>(-1);
        ok = pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) == 0 &&
             wait_ready();
    }
    pa_threaded_mainloop_unlock(loop);
    return ok;
}

int pulse_detect(int input) { return !input && pulse_lib_load(); }

int pulse_init(int input, int voices);
void pulse_exit(int input);
int pulse_buffer_size() { return out_fragment; }

DIGI_DRIVER digi_pulse = {
    DIGI_PULSE, empty_string, empty_string, "PulseAudio", 0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
    pulse_detect, pulse_init, pulse_exit, nullptr, nullptr,
    nullptr, nullptr, pulse_buffer_size,
    _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
    _mixer_get_position, _mixer_set_position,
    _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
    _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency, _mixer_stop_frequency_sweep,
    _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
    _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
    0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int pulse_init(int input, int voices) {
    if (input || !pulse_lib_load()) return -1;
    digi_pulse.voices = voices;
    block.assign(static_cast<size_t>(out_fragment) * CHANNELS, 0);
    // The mixer is ready before the first request can come.
    if (_mixer_init(out_fragment * CHANNELS, out_rate, TRUE, TRUE, &digi_pulse.voices) != 0) return -1;
    underflows = 0;
    if (!open_stream()) {
        close_all();
        _mixer_exit();
        return -1;
    }
    return 0;
}

void pulse_exit(int input) {
    if (input) return;
    close_all();
    _mixer_exit();
    if (std::getenv("GROTTAN_SOUND_REPORT"))
        std::fprintf(stderr, "grottan: PulseAudio output: %d underflows\n", underflows);
}
}  // namespace

bool al_pulse_sound(int rate, int fragment, int fragments) {
    static bool registered = false;
    if (!registered) {
        _unix_register_digi_driver(DIGI_PULSE, &digi_pulse, TRUE, 0);
        registered = true;
    }
    out_rate = rate;
    out_fragment = fragment;
    out_fragments = fragments;
    return install_sound(DIGI_PULSE, MIDI_NONE, nullptr) == 0;
}
