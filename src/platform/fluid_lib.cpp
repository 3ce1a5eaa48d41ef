// SPDX-License-Identifier: GPL-3.0-or-later
// The FluidSynth functions the synthesiser calls, each forwarded to the
// library once fluid_lib_load has loaded it (lazy_lib.h).
#include "platform/fluid_lib.h"
#include <fluidsynth.h>
#include "platform/lazy_lib.h"

// One row for each library function: return type, name, parameter list and the same parameters as
// call arguments. The inner parentheses keep the commas of a list within one macro argument. The
// table is expanded twice below, with LAZY_FORWARD and with LAZY_NAME, so a row added here reaches
// both the forwarders and the load check. Each row must agree with the declaration in
// fluidsynth.h, and its last list must name the parameters in their declared order.
#define FLUID_FUNCTIONS(X)                                                                                   \
    X(fluid_settings_t *, new_fluid_settings, (void), ())                                                    \
    X(void, delete_fluid_settings, (fluid_settings_t * s), (s))                                              \
    X(int, fluid_settings_setnum, (fluid_settings_t * s, const char *name, double v), (s, name, v))          \
    X(int, fluid_settings_setint, (fluid_settings_t * s, const char *name, int v), (s, name, v))             \
    X(fluid_log_function_t, fluid_set_log_function, (int level, fluid_log_function_t fn, void *data),        \
      (level, fn, data))                                                                                     \
    X(fluid_synth_t *, new_fluid_synth, (fluid_settings_t * s), (s))                                         \
    X(void, delete_fluid_synth, (fluid_synth_t * s), (s))                                                    \
    X(fluid_sfloader_t *, new_fluid_defsfloader, (fluid_settings_t * s), (s))                                \
    X(int, fluid_sfloader_set_callbacks,                                                                     \
      (fluid_sfloader_t * l, fluid_sfloader_callback_open_t open, fluid_sfloader_callback_read_t read,       \
       fluid_sfloader_callback_seek_t seek, fluid_sfloader_callback_tell_t tell,                             \
       fluid_sfloader_callback_close_t close),                                                               \
      (l, open, read, seek, tell, close))                                                                    \
    X(void, fluid_synth_add_sfloader, (fluid_synth_t * s, fluid_sfloader_t * l), (s, l))                     \
    X(int, fluid_synth_sfload, (fluid_synth_t * s, const char *path, int reset), (s, path, reset))           \
    X(int, fluid_synth_set_interp_method, (fluid_synth_t * s, int ch, int method), (s, ch, method))          \
    X(int, fluid_synth_program_change, (fluid_synth_t * s, int ch, int prog), (s, ch, prog))                 \
    X(int, fluid_synth_unset_program, (fluid_synth_t * s, int ch), (s, ch))                                  \
    X(int, fluid_synth_noteon, (fluid_synth_t * s, int ch, int key, int vel), (s, ch, key, vel))             \
    X(int, fluid_synth_noteoff, (fluid_synth_t * s, int ch, int key), (s, ch, key))                          \
    X(int, fluid_synth_cc, (fluid_synth_t * s, int ch, int ctrl, int v), (s, ch, ctrl, v))                   \
    X(int, fluid_synth_pitch_bend, (fluid_synth_t * s, int ch, int v), (s, ch, v))                           \
    X(int, fluid_synth_all_notes_off, (fluid_synth_t * s, int ch), (s, ch))                                  \
    X(int, fluid_synth_all_sounds_off, (fluid_synth_t * s, int ch), (s, ch))                                 \
    X(int, fluid_synth_system_reset, (fluid_synth_t * s), (s))                                               \
    X(int, fluid_synth_get_active_voice_count, (fluid_synth_t * s), (s))                                     \
    X(int, fluid_synth_write_s16,                                                                            \
      (fluid_synth_t * s, int n, void *l, int loff, int lincr, void *r, int roff, int rincr),                \
      (s, n, l, loff, lincr, r, roff, rincr))

// Expands the table at file scope, outside any namespace, because the forwarders stand under the
// library's own names.
FLUID_FUNCTIONS(LAZY_FORWARD)

bool fluid_lib_load(std::string *why) {
    // The same rows again, now as names. The closing nullptr marks the end, as lazy_all_defined is
    // handed no count.
    static const char *const names[] = {FLUID_FUNCTIONS(LAZY_NAME) nullptr};
    // Kept between calls: after one success later calls return true without opening or checking
    // again, while a failure leaves it false, so the next call tries afresh.
    static bool loaded = false;
    std::string reason;
    // The order matters: the names are checked only once the library has opened, and `loaded`
    // becomes true only when both steps succeed. Either step can put its reason in the same
    // string.
    if (!loaded) loaded = lazy_open(GROTTAN_FLUIDSYNTH_SONAME, &reason) && lazy_all_defined(names, &reason);
    // Written only on failure, and only if the caller passed a string; after a success `*why`
    // keeps its old contents. The soname macro has to be a string literal, since it is joined to
    // its neighbours before `reason` is appended.
    if (!loaded && why) *why = "cannot be played (" GROTTAN_FLUIDSYNTH_SONAME ": " + reason + ")";
    return loaded;
}
