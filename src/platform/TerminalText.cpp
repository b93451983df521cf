#include "platform/TerminalText.h"

#include "platform/Windows1252.h"

#include <cstdio>

namespace {
void AppendEscape(std::string& text, unsigned char code) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", code);
    text += escape;
}
}  // namespace

// docs/behaviour.md: Control characters are shown escaped in every text form.
std::string EscapeControlCharacters(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(shown, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
            AppendEscape(shown, next);
            ++i;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

std::string ShownProgramText(std::string_view programText) {
    return EscapeControlCharacters(ProgramTextToUtf8(programText));
}
