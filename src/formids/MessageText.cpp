#include "formids/MessageText.h"

#include "format/Tags.h"

#include <cstdio>

std::string HexText(std::uint32_t value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string RecordTypeTag(std::uint32_t type) { return TagBytesOf(type); }
