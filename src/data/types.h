// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-width names used by every part of the game.
#pragma once
#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int32_t s32;

// An empty guardian, key or erase slot.
static const u16 NONE16 = 0xFFFF;
