#include "formids/MessageText.h"

// A merge map holds two of these a record, so they are made without the cost of a printf.
std::string HexText(std::uint32_t value, int digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    char text[8];
    int length = 0;
    do {
        text[7 - length++] = Hex[value & 0xF];
        value >>= 4;
    } while (length < 8 && (value != 0 || length < digits));
    return std::string(text + 8 - length, static_cast<std::size_t>(length));
}
