// SPDX-License-Identifier: GPL-3.0-or-later
// FluidSynth over the cut-down SoundFont, driven by the music clock's events.
#include "platform/synth.h"
#include <fluidsynth.h>
#include <malloc.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/fluid_lib.h"
#include "platform/music.h"
#include "platform/soundfont.h"

namespace {

const int CHANNELS = 16;
const int DRUMS = 9;          // channel 10 plays the drum kit
const int STEP = 64;          // frames rendered between looks at the events
const int POLYPHONY = 48;     // the busiest moment of the tune sounds about thirty voices
// Linear interpolation costs a third less than the default and is not heard
// at this rate under the game's effects.
const int INTERPOLATION = FLUID_INTERP_LINEAR;
const double GAIN = 1.0;      // the tune's level before the music volume: well under the effects

fluid_settings_t *settings = nullptr;
fluid_synth_t *synth = nullptr;
int rate = 0;
std::string font_identity;   // what names the SoundFont's contents: path, size, time of change

// Where the synthesiser is in the tune: the part of the clock's start, the
// tick in the tune, the part's wraps, the next event to send.
struct Place {
    bool playing = false;
    int part = -1;
    u32 tick = 0, loops = 0;
    int next = 0;
    unsigned long long frames = 0;   // rendered since the start, in whole blocks
    unsigned long long handed = 0;   // handed out since the start
    u32 generation = 0;
} at;
int program[CHANNELS];        // chosen per channel, -1 none, -2 not known
int solo = -1;                // the one channel heard, or -1
// The notes held now in the tune, by channel and key: their velocity, 0
// for none. While the output is held nothing is synthesised; let go, these
// are struck again.
u8 held[CHANNELS][128];
bool holding = false;
s16 block[2 * STEP];          // the block being handed out
int block_used = STEP;        // frames of it handed out

void quiet(int, const char *, void *) {}

bool exists(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program a note on `ch` at event `i` is played with: the last program
// change on the channel before it, else the first of General MIDI.
int program_at(int ch, int i) {
    const MusEvent *e = mus_events();
    for (int j = i; j >= 0; --j)
        if ((e[j].status & 0xF0) == 0xC0 && (e[j].status & 0x0F) == ch) return e[j].d1;
    return 0;
}

std::vector<SfNote> tune_notes() {
    std::vector<SfNote> out;
    const MusEvent *e = mus_events();
    int prog[CHANNELS];
    std::fill(prog, prog + CHANNELS, 0);
    for (int i = 0; i < mus_event_count(); ++i) {
        const int ch = e[i].status & 0x0F, kind = e[i].status & 0xF0;
        if (kind == 0xC0) prog[ch] = e[i].d1;
        if (kind != 0x90 || e[i].d2 == 0) continue;
        const SfNote n{static_cast<u16>(ch == DRUMS ? 128 : 0), static_cast<u8>(prog[ch]), e[i].d1, e[i].d2};
        if (std::find_if(out.begin(), out.end(), [&](const SfNote &o) {
                return o.bank == n.bank && o.program == n.program && o.key == n.key && o.velocity == n.velocity;
            }) == out.end())
            out.push_back(n);
    }
    return out;
}

void *cb_open(const char *) { return sf_cut_open(); }
int cb_read(void *buf, fluid_long_long_t n, void *h) {
    return n >= 0 && sf_cut_read(h, buf, static_cast<size_t>(n)) ? FLUID_OK : FLUID_FAILED;
}
int cb_seek(void *h, fluid_long_long_t off, int origin) { return sf_cut_seek(h, off, origin) ? FLUID_OK : FLUID_FAILED; }
fluid_long_long_t cb_tell(void *h) { return sf_cut_tell(h); }
int cb_close(void *h) {
    sf_cut_close(h);
    return FLUID_OK;
}

void choose(int ch, int prog) {
    if (program[ch] == prog) return;
    if (prog < 0) fluid_synth_unset_program(synth, ch);
    else fluid_synth_program_change(synth, ch, prog);
    program[ch] = prog;
}

void send(const MusEvent &e) {
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80:
        held[ch][e.d1] = 0;
        fluid_synth_noteoff(synth, ch, e.d1);
        break;
    case 0x90:
        held[ch][e.d1] = e.d2 && (solo < 0 || solo == ch) ? e.d2 : 0;
        if (held[ch][e.d1] && !holding) fluid_synth_noteon(synth, ch, e.d1, e.d2);
        else fluid_synth_noteoff(synth, ch, e.d1);
        break;
    case 0xB0: fluid_synth_cc(synth, ch, e.d1, e.d2); break;
    case 0xC0: choose(ch, e.d1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, ch, e.d1 | e.d2 << 7); break;
    default: break;
    }
}

int first_event_at(u32 tick) {
    const MusEvent *e = mus_events();
    return static_cast<int>(std::lower_bound(e, e + mus_event_count(), tick,
                                             [](const MusEvent &a, u32 t) { return a.tick < t; }) -
                            e);
}

void let_go_all() {
    fluid_synth_all_notes_off(synth, -1);
    std::memset(held, 0, sizeof held);
}

// Every voice cut, the reverb emptied and the channels as the synthesiser
// starts them, so what comes next sounds the same whatever played before: a
// start's sound then depends on the start alone, and can be recorded and
// played again (tune_cache.h).
void fall_silent() {
    fluid_synth_system_reset(synth);
    fluid_synth_set_interp_method(synth, -1, INTERPOLATION);
    std::fill(program, program + CHANNELS, -2);   // the reset chose its own: choose again
    std::memset(held, 0, sizeof held);
}

// A start: the old tune cut (its sound fades out in the output's cross-fade),
// every controller back at rest, and the instruments of the start's parts
// chosen before its first note, so their samples are read now and not in the
// middle of the tune. A stop lets the notes ring out.
void restart() {
    if (mus_playing()) fall_silent();
    else let_go_all();
    for (int ch = 0; ch < CHANNELS; ++ch) fluid_synth_cc(synth, ch, 121, 0);   // reset controllers
    MusPart p;
    at.playing = mus_playing() && mus_part(0, &p);
    at.frames = at.handed = 0;
    block_used = STEP;   // what was left of the old tune's block is not heard
    at.loops = 0;
    at.part = 0;
    int want[CHANNELS];
    std::fill(want, want + CHANNELS, -1);
    if (at.playing) {
        at.tick = p.start;
        at.next = first_event_at(p.start);
        const MusEvent *e = mus_events();
        MusPart q;
        for (int i = 0; mus_part(i, &q); ++i) {
            if (q.silent) continue;
            for (int j = first_event_at(q.start); j < mus_event_count() && e[j].tick < q.end; ++j) {
                const int ch = e[j].status & 0x0F;
                if ((e[j].status & 0xF0) == 0x90 && e[j].d2 && want[ch] < 0) want[ch] = program_at(ch, j);
            }
        }
    }
    // Letting go of the instruments no longer played frees their samples
    // first, so the old and the new are never in memory together.
    for (int ch = 0; ch < CHANNELS; ++ch)
        if (want[ch] < 0 && at.playing) choose(ch, -1);
    for (int ch = 0; ch < CHANNELS; ++ch)
        if (want[ch] >= 0) choose(ch, want[ch]);
}

// Sends every event up to `ticks` of playing since the start.
void advance(unsigned long long ticks) {
    u32 tick, loops;
    const int part = mus_part_after(ticks, &tick, &loops);
    if (part < 0) return;
    const MusEvent *e = mus_events();
    for (int guard = 0; guard < 1 << 20; ++guard) {
        MusPart p;
        if (!mus_part(at.part, &p)) return;
        const bool here = at.part == part && at.loops == loops;
        const u32 upto = here ? tick : p.end;
        if (!p.silent)
            for (; at.next < mus_event_count() && e[at.next].tick < upto; ++at.next)
                if (e[at.next].tick >= at.tick) send(e[at.next]);
        if (here) {
            at.tick = upto;
            return;
        }
        // The end of the part: its notes end with it.
        let_go_all();
        MusPart next;
        if (p.loop) {
            ++at.loops;
            at.tick = p.start;
        } else if (mus_part(at.part + 1, &next)) {
            ++at.part;
            at.loops = 0;
            at.tick = next.start;
        } else {
            at.tick = p.end;
            return;
        }
        at.next = first_event_at(at.tick);
    }
}
}  // namespace

std::string syn_find_soundfont() {
    const char *env = std::getenv(SYN_SOUNDFONT_ENV);
    if (env && *env) return env;
    static const char *const dirs[] = {"/usr/share/sounds/sf2/", "/usr/share/soundfonts/"};
    static const char *const names[] = {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2", "default.sf2"};
    for (const char *n : names)
        for (const char *d : dirs)
            if (exists(std::string(d) + n)) return std::string(d) + n;
    return "";
}

bool syn_open(const char *path, int frames_per_second, std::string *why) {
    syn_close();
    std::string reason;
    if (!why) why = &reason;
    if (!mus_loaded()) { *why = "there is no tune"; return false; }
    if (frames_per_second < 8000) { *why = "the output's rate is too low"; return false; }
    if (!sf_cut(path, tune_notes(), why)) return false;
    if (!fluid_lib_load(why)) {
        sf_cut_clear();
        return false;
    }
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, quiet, nullptr);
    // The samples of a start's instruments are freed when another start
    // needs others: blocks of their size are taken from the system and given
    // back, so the memory held follows the instruments in use.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", frames_per_second);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.polyphony", POLYPHONY);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setnum(settings, "synth.gain", GAIN);
    synth = new_fluid_synth(settings);
    if (!synth) {
        syn_close();
        *why = "the synthesiser would not start";
        return false;
    }
    fluid_sfloader_t *loader = new_fluid_defsfloader(settings);
    fluid_sfloader_set_callbacks(loader, cb_open, cb_read, cb_seek, cb_tell, cb_close);
    fluid_synth_add_sfloader(synth, loader);
    if (fluid_synth_sfload(synth, path, 0) == FLUID_FAILED) {
        syn_close();
        *why = "is not a SoundFont the synthesiser can read";
        return false;
    }
    fluid_synth_set_interp_method(synth, -1, INTERPOLATION);
    rate = frames_per_second;
    struct stat st;
    if (stat(path, &st) == 0) {
        char id[160];
        std::snprintf(id, sizeof id, "|%lld|%lld.%09ld|%lld", static_cast<long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ino));
        font_identity = path + std::string(id);
    }
    std::fill(program, program + CHANNELS, -1);
    at = Place();
    at.generation = mus_generation() - 1;   // the first follow takes up the clock as it stands
    return true;
}

void syn_close() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
    rate = 0;
    font_identity.clear();
    solo = -1;
    holding = false;
    std::memset(held, 0, sizeof held);
    at = Place();
    block_used = STEP;
    sf_cut_clear();
}

bool syn_ready() { return synth != nullptr; }
int syn_rate() { return rate; }

bool syn_follow() {
    if (!synth || at.generation == mus_generation()) return false;
    at.generation = mus_generation();
    restart();
    return true;
}

namespace {
// The synthesiser renders in blocks of STEP frames, and takes up an event at
// the start of the block after it is told. Rendering whole blocks, each
// after the events up to its start, places every note at the same frame of
// a start however the output asks for its frames.
void next_block() {
    if (at.playing) advance(mus_frames_to_ticks(at.frames, static_cast<u32>(rate)));
    if (!holding && (at.playing || fluid_synth_get_active_voice_count(synth) > 0))
        fluid_synth_write_s16(synth, STEP, block, 0, 2, block, 1, 2);
    else
        std::memset(block, 0, sizeof block);
    at.frames += STEP;
    block_used = 0;
}
}  // namespace

void syn_render(s16 *out, int frames) {
    if (!synth) {
        std::memset(out, 0, sizeof(s16) * 2 * static_cast<size_t>(std::max(frames, 0)));
        return;
    }
    while (frames > 0) {
        if (block_used == STEP) next_block();
        const int n = std::min(frames, STEP - block_used);
        std::memcpy(out, block + 2 * block_used, sizeof(s16) * 2 * static_cast<size_t>(n));
        block_used += n;
        at.handed += static_cast<unsigned long long>(n);
        out += 2 * n;
        frames -= n;
    }
}

void syn_hold(bool on) {
    if (!synth || on == holding) return;
    holding = on;
    if (on) {
        fluid_synth_all_sounds_off(synth, -1);
        std::memset(block, 0, sizeof block);
        return;
    }
    for (int ch = 0; ch < CHANNELS; ++ch)
        for (int key = 0; key < 128; ++key)
            if (held[ch][key]) fluid_synth_noteon(synth, ch, key, held[ch][key]);
}

void syn_skip() {
    if (!synth) return;
    at.generation = mus_generation();
    // Nothing is synthesised until the next start, which empties the reverb
    // itself: the voices are cut and the instruments let go, their samples
    // freed.
    fluid_synth_all_sounds_off(synth, -1);
    std::memset(held, 0, sizeof held);
    for (int ch = 0; ch < CHANNELS; ++ch) choose(ch, -1);
    at = Place{false, -1, 0, 0, 0, 0, 0, at.generation};
    block_used = STEP;
}

std::string syn_identity() {
    if (!synth) return "";
    char s[200];
    std::snprintf(s, sizeof s, "fluidsynth|rate %d|polyphony %d|gain %.3f|linear|reverb|step %d|", rate,
                  POLYPHONY, GAIN, STEP);
    return s + font_identity;
}

int syn_soloed() { return solo; }

void syn_solo(int channel) { solo = channel >= 0 && channel < CHANNELS ? channel : -1; }

int syn_voices() { return synth ? fluid_synth_get_active_voice_count(synth) : 0; }
size_t syn_sample_bytes() { return sf_cut_sample_bytes(); }
unsigned long long syn_frames() { return at.handed; }
