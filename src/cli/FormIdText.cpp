#include "cli/FormIdText.h"

#include "platform/Windows1252.h"

#include <cstdio>

std::string FormIdText(std::uint32_t formId) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(formId));
    return text;
}

std::string ModIndexText(std::uint32_t modIndex) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(modIndex & 0xFF));
    return text;
}

std::string RecordTypeText(std::uint32_t type) {
    std::string text;
    for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>(type >> (8 * i)));
    return Windows1252ToUtf8(text);
}
