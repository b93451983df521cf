#include "cli/FormIdText.h"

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
