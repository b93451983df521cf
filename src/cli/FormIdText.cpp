#include "cli/FormIdText.h"

#include "formids/MessageText.h"

#include <cstdio>

// A game-ready merge's listing holds one or two a renumbered object: made without a printf.
std::string FormIdText(std::uint32_t formId) { return HexText(formId, 8); }

std::string ModIndexText(std::uint32_t modIndex) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(modIndex & 0xFF));
    return text;
}
