// The 8-byte settings file: high score, speed, level-set option, melody and
// video-mode byte.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "flow/game.h"
#include "shell/shell.h"

static const char settings_file[] = "gr-conf.cfg";

// The file stays beside the executable (the working directory) when that
// directory is writable, as it always has; an installed game keeps it where
// the desktop keeps settings, $XDG_CONFIG_HOME/grottan (~/.config/grottan).
static std::string config_dir() {
    if (access(".", W_OK) == 0) return "";
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') base = xdg;
    else if (const char *home = std::getenv("HOME")) base = std::string(home) + "/.config";
    else return "";
    return base + "/grottan/";
}

std::string SettingsPath() { return config_dir() + settings_file; }

void LoadInfo() {
    std::string path = SettingsPath();
    FILE *fp = std::fopen(path.c_str(), "rb");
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
    std::fclose(fp);
}

// Written to a temporary file beside the old one and renamed over it, so a
// crash, a kill or a full disk leaves either the old or the new file whole.
void SaveInfo() {
    const u8 bytes[8] = {
        static_cast<u8>(HISCORE), static_cast<u8>(HISCORE >> 8),
        static_cast<u8>(HISCORE >> 16), static_cast<u8>(HISCORE >> 24),
        SPEED, KWARN, MUSICtype, VidMode};
    std::string path = SettingsPath();
    std::error_code ignored;   // a directory that cannot be made fails the open below
    if (!config_dir().empty()) std::filesystem::create_directories(config_dir(), ignored);
    std::string tmp = path + ".tmp";
    FILE *fp = std::fopen(tmp.c_str(), "wb");
    if (!fp) return;   // silent, and the old file stays
    bool ok = std::fwrite(bytes, 1, sizeof bytes, fp) == sizeof bytes;
    ok = (std::fflush(fp) == 0) && ok;
    ok = (std::fclose(fp) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}
