/*
 * Tells the formats apart by four-byte tags at fixed offsets, then words the result as a short key
 * or as a full sentence. Both wordings take the value DetectFormat returns.
 */
#include "check/PluginFormat.h"

PluginFormat DetectFormat(ByteSpan bytes) {
    if (TagAt(bytes, 0, "TES3")) return PluginFormat::Morrowind;
    if (!TagAt(bytes, 0, "TES4")) return PluginFormat::NotPlugin;
    // HEDR directly follows the record header, so its position reveals the header size. TES4 with
    // HEDR at neither position falls through to NotPlugin.
    if (TagAt(bytes, 20, "HEDR")) return PluginFormat::Oblivion;
    if (TagAt(bytes, 24, "HEDR")) return PluginFormat::LaterGame;
    return PluginFormat::NotPlugin;
}

std::string FormatKey(PluginFormat format) {
    switch (format) {
        case PluginFormat::Oblivion:
            return "oblivion";
        case PluginFormat::LaterGame:
            return "later-game";
        case PluginFormat::Morrowind:
            return "morrowind";
        // Leaves the switch for the final return, which also gives a value outside the enumerators
        // a defined result.
        case PluginFormat::NotPlugin:
            break;
    }
    return "not-a-plugin";
}

std::string FormatDescription(PluginFormat format) {
    switch (format) {
        case PluginFormat::Oblivion:
            return "Oblivion file (20-byte headers, HEDR at byte 20)";
        case PluginFormat::LaterGame:
            return "a later game's file, not Oblivion's (\"TES4\" with HEDR at byte 24, as Skyrim or Fallout 4 write)";
        case PluginFormat::Morrowind:
            return "a Morrowind file, not Oblivion's (\"TES3\")";
        case PluginFormat::NotPlugin:
            break;
    }
    return "not a plugin or master file (no \"TES4\" header record with HEDR)";
}
