// FormIDs as a modder reads them, in the merge map, the reports and the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "0001ABCD": upper case, at least digits long (at most 8), longer where the value needs it: a
// FormID in 8 digits, an object ID in 6, a mod index in 2.
std::string HexText(std::uint32_t value, int digits = 8);
// The same at the end of text, for lines made by the hundred thousand.
void AppendHexText(std::string& text, std::uint32_t value, int digits = 8);
// The most bytes HexText makes.
inline constexpr std::size_t HexTextLength = 8;
// The same from out on, which has room for HexTextLength bytes; the end of what was written.
char* WriteHexText(char* out, std::uint32_t value, int digits = 8);
