// SPDX-License-Identifier: GPL-3.0-or-later
// Libraries loaded only when the game needs them. The synthesiser and the
// gamepad layer each bring a long chain of libraries (sound servers, D-Bus,
// Wayland, GLib, ...) that a game without a sound device or without a pad
// never uses; linked outright they would be loaded at every start. Their
// functions are defined here as small forwarders that call into the library
// once it has been loaded with lazy_open.
#pragma once
#include <string>

// Loads the library `soname` (with its dependencies) into the global scope.
// True when it is there; else false with the loader's message in `why`.
bool lazy_open(const char *soname, std::string *why);
// Whether the library `soname` is already in the process (nothing is loaded).
bool lazy_loaded(const char *soname);
// The address of `name` as the program itself would bind it: a library
// loaded before (LD_PRELOAD) that defines it wins over the one opened.
// `self` is the forwarder of that name, never the answer. Null when no
// library defines it.
void *lazy_symbol(const char *name, void *self);
// Whether every one of `names` (null-terminated) is defined now.
bool lazy_all_defined(const char *const *names, std::string *why);

// With a list X(ret, name, (params), (args)) of a library's functions:
// LAZY_FORWARD defines each as a function that calls the same function of
// the loaded library, found on the first call (the library must have been
// opened and checked with lazy_all_defined); LAZY_NAME lists their names.
#define LAZY_FORWARD(ret, name, params, args)                                                          \
    ret name params {                                                                                  \
        static const auto real =                                                                       \
            reinterpret_cast<decltype(&name)>(lazy_symbol(#name, reinterpret_cast<void *>(&name)));    \
        return real args;                                                                              \
    }
#define LAZY_NAME(ret, name, params, args) #name,
