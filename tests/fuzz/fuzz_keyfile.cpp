// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the desktop's two small text files: the key file
// ("role = KEY ...") and the volume file ("music N"). After reading them
// every physical key must feed a game key inside the snapshot, and both
// volumes must stay in their range, whatever the files said.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/keybind.h"
#include "platform/keys.h"
#include "platform/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::FILE *devnull = std::fopen("/dev/null", "w");
    static const std::string vol_path = [] {
        char tmpl[] = "/tmp/grottan-fuzz-vol-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) std::fclose(fdopen(fd, "w"));
        return std::string(tmpl);
    }();

    // The same bytes serve as both files; a zero byte ends the key file early.
    const std::string text(reinterpret_cast<const char *>(data), size);
    kb_defaults();
    kb_parse(text.c_str(), "fuzz", devnull);
    for (int k = 0; k < GRK_COUNT; ++k) {
        const int t = kb_target(k);
        if (t < 0 || t >= GRK_COUNT) std::abort();
    }
    u8 phys[GRK_COUNT];
    for (int k = 0; k < GRK_COUNT; ++k) phys[k] = size ? (data[k % size] >> (k % 8)) & 1 : 0;
    kb_sample(phys);

    if (std::FILE *fp = std::fopen(vol_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
    vol_reset();
    vol_load(vol_path);
    if (vol_music < 0 || vol_music > VOL_MAX || vol_effects < 0 || vol_effects > VOL_MAX) std::abort();
    return 0;
}
