// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/datafile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks the descriptor after opening, not the path before, so the file tested is the file read;
// size is written only on success, and the caller closes the stream.
std::FILE *open_data_file(const char *path, long long *size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    std::FILE *fp = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    if (size) *size = static_cast<long long>(st.st_size);
    return fp;
}
