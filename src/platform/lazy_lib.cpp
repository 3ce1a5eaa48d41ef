// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lazy_lib.h"
#include <dlfcn.h>

bool lazy_open(const char *soname, std::string *why) {
    // Global, so that the library's own dependencies and a library preloaded
    // in front of it see one and the same copy.
    if (dlopen(soname, RTLD_NOW | RTLD_GLOBAL)) return true;
    const char *err = dlerror();
    if (why) *why = err ? err : soname;
    return false;
}

bool lazy_loaded(const char *soname) {
    void *h = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);   // gives back the count just taken; the library stays
    return h != nullptr;
}

void *lazy_symbol(const char *name, void *self) {
    void *p = dlsym(RTLD_DEFAULT, name);
    if (p == self) p = dlsym(RTLD_NEXT, name);   // the program's own forwarder is exported
    return p;
}

bool lazy_all_defined(const char *const *names, std::string *why) {
    for (; *names; ++names)
        if (!dlsym(RTLD_DEFAULT, *names)) {
            if (why) *why = std::string("has no ") + *names;
            return false;
        }
    return true;
}
