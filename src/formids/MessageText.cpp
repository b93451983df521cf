#include "formids/MessageText.h"

#include <cstdio>

std::string HexText(std::uint32_t value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string RecordTypeTag(std::uint32_t type) {
    std::string text;
    for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>(type >> (8 * i)));
    return text;
}
