// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-byte settings file: high score, speed, level-set option, melody and
// video-mode byte.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "flow/game.h"
#include "platform/dirs.h"
#include "shell/shell.h"

// A settings file that is there but could not be read (another user's, a
// directory) is not written over at the quit either.
static bool leave_alone = false;

// The file open for reading if it is a regular file, else nullptr; not
// blocking, in case the name is a pipe. `missing`: nothing has that name.
static FILE *open_settings(const std::string &path, bool *missing) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    *missing = fd < 0 && errno == ENOENT;
    struct stat st;
    FILE *fp = nullptr;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) fp = fdopen(fd, "rb");
    if (!fp && fd >= 0) close(fd);
    return fp;
}

void LoadInfo() {
    bool missing = false;
    FILE *fp = open_settings(SettingsPath(), &missing);
    leave_alone = !fp && !missing;
    // Until the first save there, an older file beside the program is read.
    const std::string older = missing ? SettingsFallbackPath() : "";
    bool older_missing = false;
    if (!older.empty()) fp = open_settings(older, &older_missing);
    if (!fp) {
        HISCORE = 0; SPEED = 2; KWARN = 0; MUSICtype = 0; VidMode = 1;
        return;
    }
    // Each field the file does not deliver keeps its value.
    u8 b[4];
    if (std::fread(b, 1, 4, fp) == 4)
        HISCORE = static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) |
                  (static_cast<u32>(b[2]) << 16) | (static_cast<u32>(b[3]) << 24);
    u8 *const bytes[4] = {&SPEED, &KWARN, &MUSICtype, &VidMode};
    for (u8 *p : bytes)
        if (std::fread(p, 1, 1, fp) != 1) break;
    if (std::ferror(fp) && older.empty()) leave_alone = true;   // what could not be read stays
    std::fclose(fp);
}

namespace {
bool write_all(int fd, const u8 *data, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The file itself rewritten, as "wb" does: for a file that belongs to
// someone else, whose owner a new file could not keep.
bool write_in_place(const std::string &path, const u8 *data, size_t n) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write_all(fd, data, n) && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// A new file with a name of its own beside the old one, its data on the
// disk before it is renamed over the old one and the rename on the disk
// after, so that a crash, a full disk or another instance quitting at the
// same moment leaves the old file or the new one, whole. The old file's
// mode and owner stay; one that may not be written is left as it is.
bool write_settings(const std::string &path, const u8 *data, size_t n) {
    // Through a link to where it points, as "wb" would.
    std::string target = path;
    struct stat st;
    char real[PATH_MAX];
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), real)) target = real;

    const bool existed = stat(target.c_str(), &st) == 0;
    if (!existed && errno != ENOENT) return false;
    if (existed) {
        if (!S_ISREG(st.st_mode)) return false;
        // Exactly the test a "wb" open makes, without changing the file.
        int probe = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) return false;
        close(probe);
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);

    std::string tmp = target + ".XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) return existed && write_in_place(target, data, n);
    bool ok;
    if (existed) {
        ok = fchmod(fd, st.st_mode & 07777) == 0;
        if (ok && (st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) {
            close(fd);
            unlink(tmp.c_str());
            return write_in_place(target, data, n);
        }
    } else {
        const mode_t mask = umask(0);   // what "wb" would have created
        umask(mask);
        ok = fchmod(fd, 0666 & ~mask) == 0;
    }
    ok = ok && write_all(fd, data, n) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(tmp.c_str(), target.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}
}  // namespace

// The only message of the quit: the player learns that the high score and
// the preferences were not kept.
void SaveInfo() {
    const u8 bytes[8] = {
        static_cast<u8>(HISCORE), static_cast<u8>(HISCORE >> 8),
        static_cast<u8>(HISCORE >> 16), static_cast<u8>(HISCORE >> 24),
        SPEED, KWARN, MUSICtype, VidMode};
    std::string path = SettingsPath();
    const std::string dir = SettingsDir();
    if (!dir.empty()) dir_make(dir);   // a directory that cannot be made fails the write below
    if (leave_alone || !write_settings(path, bytes, sizeof bytes))
        std::fprintf(stderr, "Could not save the settings to %s\n", path.c_str());
}
