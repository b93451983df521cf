// The labels of the top-level groups that the file loader loads, by first letter: the one table
// for the loader and for every reader that tells what the loader makes of a file.
#pragma once

#include <array>
#include <string_view>
#include <vector>

inline constexpr char GroupTypeTableFirstLetter = 'A';
inline constexpr char GroupTypeTableLastLetter = 'W';

// Row i holds the labels that begin with the letter 'A' + i, in the order they are compared.
// Every label but "WRLD" is loaded as a typed group of that record type.
extern const std::array<std::vector<std::string_view>, GroupTypeTableLastLetter - GroupTypeTableFirstLetter + 1>
    GroupTypeTable;

// The listed label equal to the four bytes at label, or an empty view when the label is not
// listed (a first byte, taken as a signed byte, outside 'A' to 'W' is never listed).
std::string_view FindGroupType(const char* label);
