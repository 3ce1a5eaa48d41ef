// SPDX-License-Identifier: GPL-3.0-or-later
// The three effects and the tune through Allegro's mixer. The effects are
// samples; the tune is synthesised from a General MIDI SoundFont and fed
// into one more voice of the same mixer (tune_stream.cpp), following the
// music clock: a start or stop of the clock is taken up at the next feed,
// which comes at every retrace and key sample.
#include <allegro.h>
#include <dlfcn.h>
#include <cstdio>
#include <string>
#include "platform/allegro/allegro_backend.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/music.h"
#include "platform/synth.h"
#include "platform/tune_cache.h"
#include "platform/volume.h"

namespace {
SAMPLE *pick = nullptr, *jump = nullptr, *die = nullptr;
bool sound_on = false;
const int MIXER_RATE = 44100;  // the library's mixer and output
const int FRAGMENT = 1536;     // frames the sound driver writes at a time
const int FRAGMENTS = 3;

void play(SAMPLE *s, int freq) {
    // The effects volume stands in for the full 255; at 0 nothing is started.
    const int vol = vol_effects_level();
    if (sound_on && s && vol > 0) play_sample(s, vol, 128, freq, 0);
}

// ALSA prints its complaints on stderr when there is no sound card; a
// missing sound device is silent here, so its messages are turned off.
void alsa_quiet(const char *, int, const char *, int, const char *, ...) {}

void quieten_alsa() {
    typedef void (*handler)(const char *, int, const char *, int, const char *, ...);
    void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    auto set = reinterpret_cast<int (*)(handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(alsa_quiet);
}

// The tune needs a General MIDI SoundFont; without one the game plays its
// effects only and says once what to install.
void open_synth() {
    const std::string path = syn_find_soundfont();
    std::string why;
    if (path.empty()) {
        std::fprintf(stderr, "grottan: no General MIDI SoundFont found, so the tune is silent; install %s (or %s), "
                             "or name one in %s\n", SYN_PACKAGE, SYN_SMALL_PACKAGE, SYN_SOUNDFONT_ENV);
        return;
    }
    if (!syn_open(path.c_str(), SYN_GAME_RATE, &why)) {
        std::fprintf(stderr, "grottan: the SoundFont %s %s, so the tune is silent; install %s or name another in %s\n",
                     path.c_str(), why.c_str(), SYN_PACKAGE, SYN_SOUNDFONT_ENV);
        return;
    }
    if (!al_tune_open(SYN_GAME_RATE)) {
        syn_close();
        return;
    }
    tc_set_dir(tc_default_dir());
}
}  // namespace

void al_sound_init() {
    quieten_alsa();
    reserve_voices(16, 0);
    // Without a sound server or card nothing is installed (the sound stack
    // alone is some 3 MB); the tune's timing is read in any case, since the
    // music clock runs without sound too (the ending waits on it).
    if (al_sound_device_present()) {
        // Three fragments of 1536 frames, 104 ms at the mixer's 44,100 Hz
        // (the library's own are four of 1024, 93 ms). A sound server is
        // played to directly, a fragment at each of its requests; else the
        // library's ALSA driver gets the sound thread, which wakes twice a
        // fragment, 57 times a second instead of 200: each wake is a write
        // through ALSA, dearer than the mixing itself. The output still has
        // more than 50 ms queued when a write is due; two fragments of 2048
        // cost a little less but left half as much.
        sound_on = al_pulse_sound(MIXER_RATE, FRAGMENT, FRAGMENTS);
        if (!sound_on) {
            set_config_int("sound", "sound_freq", MIXER_RATE);
            set_config_int("sound", "alsa_fragsize", FRAGMENT);
            set_config_int("sound", "alsa_numfrags", FRAGMENTS);
            al_bg_sound_setup_begin();
            sound_on = install_sound(DIGI_ALSA, MIDI_NONE, nullptr) == 0 ||
                       install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
            al_bg_sound_setup_end(1000000000LL * FRAGMENT / MIXER_RATE / 2);
        }
    }
    if (sound_on) {
        pick = load_sample("pick.wav");
        jump = load_sample("jump.wav");
        die = load_sample("die.wav");
    }
    mus_load_file("game.mid");
    if (sound_on && mus_loaded()) open_synth();
    al_sound_volume_changed();
}

void al_sound_shutdown() {
    mus_stop();
    al_tune_close();
    tc_close();
    syn_close();
    if (pick) destroy_sample(pick);
    if (jump) destroy_sample(jump);
    if (die) destroy_sample(die);
    pick = jump = die = nullptr;
    if (sound_on) remove_sound();
    sound_on = false;
}

void al_sound_follow_clock() { al_tune_feed(tc_follow()); }

void gr_snd_playmod(int position) {
    mus_start(position, gr_retraces);
    al_sound_follow_clock();
}

void gr_snd_stopmod() {
    mus_stop();
    al_sound_follow_clock();
}

void gr_snd_update() { al_sound_follow_clock(); }
void gr_snd_jump(unsigned f) { play(jump, static_cast<int>(f / 10)); }
void gr_snd_jump2(unsigned f) { play(jump, static_cast<int>(f / 10)); }
void gr_snd_pick(int) { play(pick, 1000); }
void gr_snd_die(int) { play(die, 1000); }

// The tune goes quiet and keeps its place; the effects are not touched.
void gr_snd_mute() {
    mus_set_muted(true);
    al_sound_volume_changed();
}
void gr_snd_unmute() {
    mus_set_muted(false);
    al_sound_volume_changed();
}

void al_sound_volume_changed() { al_tune_volume(vol_music_level(mus_muted())); }
