// Which kind of file a buffer holds, from its first bytes. Only Oblivion files are read further;
// the others are named so that a user who opened the wrong game's file is told so.
#pragma once

#include "check/LittleEndian.h"

#include <string>

enum class PluginFormat {
    Oblivion,   // "TES4" with 20-byte record headers: "HEDR" at byte 20
    LaterGame,  // "TES4" with 24-byte record headers: "HEDR" at byte 24 (Fallout 3, Skyrim, Fallout 4...)
    Morrowind,  // "TES3"
    NotPlugin,
};

PluginFormat DetectFormat(ByteSpan bytes);

// Short name for JSON ("oblivion", "later-game", "morrowind", "not-a-plugin").
std::string FormatKey(PluginFormat format);
// The sentence a person reads.
std::string FormatDescription(PluginFormat format);
