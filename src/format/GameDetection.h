// Which game a file is from, told by its first bytes. Only Oblivion's files are read further;
// the others are named so that a user who opened another game's file is told so.
#pragma once

#include "format/ByteSpan.h"

#include <cstddef>

enum class FileGame {
    Oblivion,   // "TES4" with 20-byte record headers: "HEDR" at byte 20
    LaterGame,  // "TES4" with 24-byte record headers: "HEDR" at byte 24 (Fallout 3, Skyrim, Fallout 4...)
    Morrowind,  // "TES3"
    NotPlugin,
};

// Looks at the first GameDetectionBytes bytes at most.
FileGame DetectGame(ByteSpan bytes);
inline constexpr std::size_t GameDetectionBytes = 28;
