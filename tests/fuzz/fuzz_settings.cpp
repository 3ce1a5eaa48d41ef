// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a settings file and a command line: the first byte is
// the settings file's length, the rest split on zero bytes into arguments.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "flow/game.h"
#include "frontend/frontend.h"
#include "fuzz_common.h"
#include "platform/gr.h"
#include "shell/replay.h"
#include "shell/shell.h"

static std::jmp_buf ended;
// The command line ends the program after help, version or a bad option;
// here that ends the input instead (cmdline holds nothing to unwind).
static void catch_exit(int) { std::longjmp(ended, 1); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fz_load_graphics_once();
    static bool ready = [] {
        char tmpl[] = "/tmp/grottan-fuzz-XXXXXX";
        cmdline_exit = catch_exit;
        return mkdtemp(tmpl) && chdir(tmpl) == 0 && std::freopen("/dev/null", "w", stdout);
    }();
    if (!ready || size == 0) return 0;
    size_t n = data[0] % 17;
    if (n > size - 1) n = size - 1;
    if (FILE *fp = std::fopen("gr-conf.cfg", "wb")) {
        std::fwrite(data + 1, 1, n, fp);
        std::fclose(fp);
    }
    std::vector<std::string> args{"grottan"};
    std::string cur;
    for (size_t i = 1 + n; i < size; ++i) {
        if (data[i] == 0) { args.push_back(cur); cur.clear(); }
        else cur.push_back(static_cast<char>(data[i]));
    }
    if (!cur.empty()) args.push_back(cur);
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (setjmp(ended) != 0) return 0;
    cmdline(static_cast<int>(args.size()), argv.data());
    // "--record" would write a file under whatever name the bytes spell,
    // anywhere on the machine; the recorder is no reader of outside data.
    replay_clear();
    fz_fresh_world();
    LoadInfo();
    // The title and the preferences show the settings; the demo uses SPEED.
    MODE = 0; TITLEm = 0;
    Titles();
    TITLEm = 4; PREFSm = 0;
    Titles();
    Titles();
    MODE = 1; DEMOm = 0;
    for (int i = 0; i < 3 && MODE == 1; ++i) DoDemo();
    SaveInfo();
    gr_gfx_shutdown();
    return 0;
}
