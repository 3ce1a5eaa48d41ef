// SPDX-License-Identifier: GPL-3.0-or-later
// The level-set file: twenty records of 746 bytes, read field by field.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "data/datafile.h"
#include "data/levels.h"

char dataname[80] = "set0.lev";
std::string dataname_path;

const char *LevelSetFile() { return dataname_path.empty() ? dataname : dataname_path.c_str(); }

u8 map[NUM_CAVERNS][512];
u8 title[NUM_CAVERNS][33];
u8 BORDER[NUM_CAVERNS], BGink[NUM_CAVERNS], BGpaper[NUM_CAVERNS];
u8 PLAT1ink[NUM_CAVERNS], PLAT1paper[NUM_CAVERNS], PLAT1gfx[NUM_CAVERNS];
u8 PLAT2ink[NUM_CAVERNS], PLAT2paper[NUM_CAVERNS], PLAT2gfx[NUM_CAVERNS];
u8 WALLink[NUM_CAVERNS], WALLpaper[NUM_CAVERNS], WALLgfx[NUM_CAVERNS];
u8 CRUMBink[NUM_CAVERNS], CRUMBpaper[NUM_CAVERNS], CRUMBgfx[NUM_CAVERNS];
u8 KILL1ink[NUM_CAVERNS], KILL1paper[NUM_CAVERNS], KILL1gfx[NUM_CAVERNS];
u8 KILL2ink[NUM_CAVERNS], KILL2paper[NUM_CAVERNS], KILL2gfx[NUM_CAVERNS];
u8 CONVink[NUM_CAVERNS], CONVpaper[NUM_CAVERNS], CONVgfx[NUM_CAVERNS];
u16 POBBYsx[NUM_CAVERNS], POBBYsy[NUM_CAVERNS];
u8 POBBYsd[NUM_CAVERNS];
u16 CONVx[NUM_CAVERNS], CONVy[NUM_CAVERNS];
u8 CONVd[NUM_CAVERNS], CONVl[NUM_CAVERNS];
u16 KEYx[NUM_CAVERNS][5], KEYy[NUM_CAVERNS][5];
u8 KEYgfx[NUM_CAVERNS];
u8 KEYs[NUM_CAVERNS][5];
u16 SWITCHx[NUM_CAVERNS][2], SWITCHy[NUM_CAVERNS][2];
u8 SWITCHs[NUM_CAVERNS][2];
u16 EXITx[NUM_CAVERNS], EXITy[NUM_CAVERNS];
u8 EXITgfx[NUM_CAVERNS];
u8 AIR[NUM_CAVERNS];
u8 HROBOink[NUM_CAVERNS][4], HROBOpaper[NUM_CAVERNS][4];
u16 HROBOx[NUM_CAVERNS][4], HROBOy[NUM_CAVERNS][4];
u16 HROBOmin[NUM_CAVERNS][4], HROBOmax[NUM_CAVERNS][4];
u8 HROBOd[NUM_CAVERNS][4], HROBOs[NUM_CAVERNS][4];
u16 HROBOgfx[NUM_CAVERNS][4];
u8 HROBOflip[NUM_CAVERNS][4], HROBOanim[NUM_CAVERNS][4];
u8 VROBOink[NUM_CAVERNS][4], VROBOpaper[NUM_CAVERNS][4];
u16 VROBOx[NUM_CAVERNS][4], VROBOy[NUM_CAVERNS][4];
u16 VROBOmin[NUM_CAVERNS][4], VROBOmax[NUM_CAVERNS][4];
u8 VROBOd[NUM_CAVERNS][4], VROBOs[NUM_CAVERNS][4];
u16 VROBOgfx[NUM_CAVERNS][4];
u8 VROBOanim[NUM_CAVERNS][4];

namespace {
// A field of a record: where its entries go, how many and how wide.
struct Field {
    void *dest;        // entry 0 of the table
    int count;         // values per cavern
    int width;         // bytes per value: 1, or 2 (little-endian)
};

#define B(t) {t, static_cast<int>(sizeof(t[0]) / sizeof(u8)), 1}
#define W(t) {t, static_cast<int>(sizeof(t[0]) / sizeof(u16)), 2}

// The 65 fields of a record, in file order.
const Field fields[] = {
    B(map), B(title), B(BORDER), B(BGink), B(BGpaper),
    B(PLAT1ink), B(PLAT1paper), B(PLAT1gfx), B(PLAT2ink), B(PLAT2paper), B(PLAT2gfx),
    B(WALLink), B(WALLpaper), B(WALLgfx), B(CRUMBink), B(CRUMBpaper), B(CRUMBgfx),
    B(KILL1ink), B(KILL1paper), B(KILL1gfx), B(KILL2ink), B(KILL2paper), B(KILL2gfx),
    B(CONVink), B(CONVpaper), B(CONVgfx),
    W(POBBYsx), W(POBBYsy), B(POBBYsd),
    W(CONVx), W(CONVy), B(CONVd), B(CONVl),
    W(KEYx), W(KEYy), B(KEYgfx), B(KEYs),
    W(SWITCHx), W(SWITCHy), B(SWITCHs),
    W(EXITx), W(EXITy), B(EXITgfx), B(AIR),
    B(HROBOink), B(HROBOpaper), W(HROBOx), W(HROBOy), W(HROBOmin), W(HROBOmax),
    B(HROBOd), B(HROBOs), W(HROBOgfx), B(HROBOflip), B(HROBOanim),
    B(VROBOink), B(VROBOpaper), W(VROBOx), W(VROBOy), W(VROBOmin), W(VROBOmax),
    B(VROBOd), B(VROBOs), W(VROBOgfx), B(VROBOanim),
};
#undef B
#undef W

// Stores what the bytes deliver of one field; missing bytes leave the entry
// (a 16-bit value cut after its low byte keeps its high one).
long read_field(const Field &f, int cave, const u8 *data, long size, long pos) {
    const long n = f.count * f.width;
    const long have = pos >= size ? 0 : (size - pos < n ? size - pos : n);
    if (f.width == 1) {
        std::memcpy(static_cast<u8 *>(f.dest) + cave * f.count, data + pos, static_cast<size_t>(have));
    } else {
        u16 *v = static_cast<u16 *>(f.dest) + cave * f.count;
        long i = 0;
        for (; i + 1 < have; i += 2) v[i / 2] = static_cast<u16>(data[pos + i] | (data[pos + i + 1] << 8));
        if (i < have) v[i / 2] = static_cast<u16>((v[i / 2] & 0xFF00) | data[pos + i]);
    }
    return pos + n;
}
// The bytes of one field, the inverse of read_field.
long write_field(const Field &f, int cave, u8 *data, long pos) {
    int n = f.count * f.width;
    for (int i = 0; i < n; ++i) {
        if (f.width == 1) data[pos + i] = static_cast<const u8 *>(f.dest)[cave * f.count + i];
        else {
            u16 v = static_cast<const u16 *>(f.dest)[cave * f.count + i / 2];
            data[pos + i] = static_cast<u8>((i & 1) ? v >> 8 : v & 0xFF);
        }
    }
    return pos + n;
}
}  // namespace

void loadgame_record(int cave, const u8 *record) {
    long pos = 0;
    for (const Field &f : fields) pos = read_field(f, cave, record, LEVEL_RECORD_SIZE, pos);
}

void savegame_record(int cave, u8 *record) {
    long pos = 0;
    for (const Field &f : fields) pos = write_field(f, cave, record, pos);
}

void savegame_bytes(u8 *data) {
    for (int cave = 0; cave < NUM_CAVERNS; ++cave) savegame_record(cave, data + cave * LEVEL_RECORD_SIZE);
}

void loadgame_bytes(const u8 *data, long size) {
    long pos = 0;
    for (int cave = 0; cave < NUM_CAVERNS; ++cave)
        for (const Field &f : fields) pos = read_field(f, cave, data, size, pos);
}

void cleargame() {
    for (const Field &f : fields) std::memset(f.dest, 0, static_cast<size_t>(NUM_CAVERNS) * f.count * f.width);
}

void loadgame() {
    long long size = 0;
    FILE *fp = open_data_file(LevelSetFile(), &size);
    std::vector<u8> buf(LEVEL_FILE_SIZE);
    long got = fp ? static_cast<long>(std::fread(buf.data(), 1, buf.size(), fp)) : 0;
    if (!fp || std::ferror(fp)) {
        std::fprintf(stderr, "Could not load %s\n", dataname);
        std::exit(-1);
    }
    std::fclose(fp);
    // It plays on: a short set leaves the caverns it lacks empty, a long
    // one's extra bytes are not read. Whoever made it hears of it once.
    if (size != LEVEL_FILE_SIZE)
        std::fprintf(stderr, "Level set %s is %lld bytes, not %d\n", dataname, size, LEVEL_FILE_SIZE);
    loadgame_bytes(buf.data(), got);
}
