// SPDX-License-Identifier: GPL-3.0-or-later
// grottan-validate SETFILE: checks a level-set file against what the game
// relies on. Prints one line per finding; the status is 1 if any is an error.
#include <cstdio>
#include <string>
#include <vector>
#include "validate.h"

int main(int argc, char **argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: grottan-validate SETFILE\n"
                             "Checks a Grottan level set; errors make the status 1, warnings do not.\n");
        return argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") ? 0 : 2;
    }
    FILE *fp = std::fopen(argv[1], "rb");
    if (!fp) {
        std::fprintf(stderr, "grottan-validate: cannot open %s\n", argv[1]);
        return 2;
    }
    // One byte past a whole set tells a longer file; a device such as
    // /dev/zero is never read to the end.
    std::vector<unsigned char> data(LEVEL_SET_BYTES + 1);
    size_t got = 0, n;
    while (got < data.size() && (n = std::fread(data.data() + got, 1, data.size() - got, fp)) > 0) got += n;
    const bool failed = std::ferror(fp);
    std::fclose(fp);
    if (failed) {
        std::fprintf(stderr, "grottan-validate: cannot read %s\n", argv[1]);
        return 2;
    }
    data.resize(got);
    int errors = 0, warnings = 0;
    for (const LevelFinding &f : validate_level_set(data.data(), data.size())) {
        std::fprintf(f.error ? stderr : stdout, "%s: %s: %s\n", argv[1], f.error ? "error" : "warning",
                     f.text.c_str());
        (f.error ? errors : warnings) += 1;
    }
    if (errors) std::fprintf(stderr, "%s: %d error(s), %d warning(s)\n", argv[1], errors, warnings);
    return errors ? 1 : 0;
}
