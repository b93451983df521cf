#include "cli/ShownText.h"

#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

std::string ShownText(std::string_view fileBytes) { return EscapeControlCharacters(Windows1252ToUtf8(fileBytes)); }

std::string Quoted(std::string_view fileBytes) {
    std::string quoted(1, '"');
    quoted += ShownText(fileBytes);
    quoted += '"';
    return quoted;
}
