#include "formids/MessageText.h"

#include <algorithm>
#include <bit>
#include <limits>

// A merge map holds two of these a record, so they are made without the cost of a printf.
void AppendHexText(std::string& text, std::uint32_t value, int digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const int needed = (std::numeric_limits<std::uint32_t>::digits - std::countl_zero(value | 1u) + 3) / 4;
    const int length = std::min(8, std::max(digits, needed));
    char made[8];
    for (int d = length - 1; d >= 0; --d, value >>= 4) made[d] = Hex[value & 0xF];
    text.append(made, static_cast<std::size_t>(length));
}

std::string HexText(std::uint32_t value, int digits) {
    std::string text;
    AppendHexText(text, value, digits);
    return text;
}
