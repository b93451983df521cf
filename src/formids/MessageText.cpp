#include "formids/MessageText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace {
// "000102...FF": the two digits of each byte value.
constexpr auto ByteDigits = [] {
    constexpr char Hex[] = "0123456789ABCDEF";
    std::array<char, 512> digits{};
    for (std::size_t b = 0; b < 256; ++b) {
        digits[2 * b] = Hex[b >> 4];
        digits[2 * b + 1] = Hex[b & 0xF];
    }
    return digits;
}();
}  // namespace

// A merge map holds two of these a record, so they are made without the cost of a printf: all
// eight digits two at a time, of which the last length are kept.
char* WriteHexText(char* out, std::uint32_t value, int digits) {
    const int needed = (std::numeric_limits<std::uint32_t>::digits - std::countl_zero(value | 1u) + 3) / 4;
    const auto length = static_cast<std::size_t>(std::min(8, std::max(digits, needed)));
    char made[HexTextLength];
    for (std::size_t pair = 0; pair < 4; ++pair)
        std::memcpy(made + 2 * pair, ByteDigits.data() + 2 * ((value >> (24 - 8 * pair)) & 0xFF), 2);
    if (length == HexTextLength) {
        std::memcpy(out, made, HexTextLength);  // a FormID's, most often: a copy of known size
    } else {
        std::memcpy(out, made + HexTextLength - length, length);
    }
    return out + length;
}

void AppendHexText(std::string& text, std::uint32_t value, int digits) {
    char made[HexTextLength];
    text.append(made, static_cast<std::size_t>(WriteHexText(made, value, digits) - made));
}

std::string HexText(std::uint32_t value, int digits) {
    std::string text;
    AppendHexText(text, value, digits);
    return text;
}
