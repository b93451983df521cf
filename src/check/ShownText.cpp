/*
 * Converts Windows-1252 bytes to UTF-8 for display, writing control bytes and those the code page
 * leaves undefined as hexadecimal escapes.
 */
#include "check/ShownText.h"

#include "platform/Windows1252.h"

#include <cstdio>

namespace {
bool Unprintable(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}
}  // namespace

std::string ShownText(std::string_view fileBytes) {
    std::string shown;
    std::size_t runStart = 0;
    // Runs one step past the end so that the last printable run is flushed too. The bytes 41 01 42
    // come out as A\x01B.
    for (std::size_t i = 0; i <= fileBytes.size(); ++i) {
        if (i < fileBytes.size() && !Unprintable(static_cast<unsigned char>(fileBytes[i]))) continue;
        shown += Windows1252ToUtf8(fileBytes.substr(runStart, i - runStart));
        if (i < fileBytes.size()) {
            // Four characters and the closing NUL.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(fileBytes[i]));
            shown += escape;
        }
        runStart = i + 1;
    }
    return shown;
}

std::string Quoted(std::string_view fileBytes) {
    std::string quoted(1, '"');
    quoted += ShownText(fileBytes);
    quoted += '"';
    return quoted;
}
