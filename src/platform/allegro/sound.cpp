// SPDX-License-Identifier: GPL-3.0-or-later
// The three effects and the tune through Allegro. The tune's player is kept
// on the music clock: the clock decides which section plays, and the player
// is told again whenever the clock moves to another part (the ending running
// on into its closing section) or is restarted.
#include <allegro.h>
#include <dlfcn.h>
#include "platform/allegro/allegro_backend.h"
#include "platform/backend.h"
#include "platform/gr.h"
#include "platform/music.h"
#include "platform/volume.h"

namespace {
SAMPLE *pick = nullptr, *jump = nullptr, *die = nullptr;
MIDI *game_tune = nullptr;
bool sound_on = false;

// What the player was last told: the clock's start and the parts it covers.
u32 told_generation = 0;
int told_from = -1, told_to = -1;

void play(SAMPLE *s, int freq) {
    // The effects volume stands in for the full 255; at 0 nothing is started.
    const int vol = vol_effects_level();
    if (sound_on && s && vol > 0) play_sample(s, vol, 120, freq, 0);
}

// Allegro counts the tune in beats; -1 as a loop end means the file's end.
long beat(u32 tick) { return static_cast<long>(tick / mus_division()); }
long end_beat(u32 tick) { return tick >= mus_length() ? -1 : beat(tick); }

void tell_player() {
    told_generation = mus_generation();
    const int now = mus_part_now(gr_retraces);
    told_from = told_to = now;
    MusPart p, next;
    if (!sound_on || !game_tune || now < 0 || !mus_part(now, &p) || p.silent || mus_division() == 0) {
        stop_midi();
        return;
    }
    long loop_from = beat(p.start), loop_end = end_beat(p.end);
    // A part that plays once straight into a looping part right after it in
    // the file: one looped play covers both, with no seam between them.
    if (!p.loop && mus_part(now + 1, &next) && !next.silent && next.start == p.end) {
        loop_from = beat(next.start);
        loop_end = end_beat(next.end);
        told_to = now + 1;
    }
    set_volume(-1, vol_music_level(mus_muted()));   // before the first note
    play_looped_midi(game_tune, static_cast<int>(loop_from), static_cast<int>(loop_end));
    if (p.start > 0) midi_seek(static_cast<int>(beat(p.start)));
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
}  // namespace

void al_sound_init() {
    quieten_alsa();
    const char *patches = al_patch_config();
    if (patches) set_config_string("sound", "patches", patches);
    // The software synthesiser plays on any machine with a patch set; a
    // hardware MIDI port found by the automatic choice is often silent.
    const int midi_first = patches ? MIDI_DIGMID : MIDI_AUTODETECT;
    sound_on = install_sound(DIGI_ALSA, midi_first, nullptr) == 0 ||
               install_sound(DIGI_AUTODETECT, midi_first, nullptr) == 0 ||
               install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) == 0 ||
               install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
    pick = load_sample("pick.wav");
    jump = load_sample("jump.wav");
    die = load_sample("die.wav");
    game_tune = load_midi("game.mid");
    mus_load_file("game.mid");
    if (!game_tune) mus_clear();
}

void al_sound_shutdown() {
    stop_midi();
    mus_stop();
    if (pick) destroy_sample(pick);
    if (jump) destroy_sample(jump);
    if (die) destroy_sample(die);
    if (game_tune) destroy_midi(game_tune);
    pick = jump = die = nullptr;
    game_tune = nullptr;
    if (sound_on) remove_sound();
    sound_on = false;
}

void al_sound_follow_clock() {
    if (told_generation == mus_generation()) {
        const int now = mus_part_now(gr_retraces);
        if (now < told_from || now > told_to) tell_player();
        return;
    }
    tell_player();
}

void gr_snd_playmod(int position) {
    mus_start(position, gr_retraces);
    tell_player();
}

void gr_snd_stopmod() {
    mus_stop();
    tell_player();
}

void gr_snd_update() { al_sound_follow_clock(); }
void gr_snd_jump(unsigned f) { play(jump, static_cast<int>(f / 10)); }
void gr_snd_jump2(unsigned f) { play(jump, static_cast<int>(f / 10)); }
void gr_snd_pick(int) { play(pick, 1000); }
void gr_snd_die(int) { play(die, 1000); }

// The tune goes quiet and keeps its place; the effects are not touched.
void gr_snd_mute() {
    mus_set_muted(true);
    if (sound_on) set_volume(-1, vol_music_level(true));
}
void gr_snd_unmute() {
    mus_set_muted(false);
    if (sound_on) set_volume(-1, vol_music_level(false));
}

void al_sound_volume_changed() {
    if (sound_on) set_volume(-1, vol_music_level(mus_muted()));
}
