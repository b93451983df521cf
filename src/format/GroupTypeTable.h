// The labels of the top-level groups that the file loader loads, by first letter: the one table
// for the loader and for every reader that tells what the loader makes of a file.
#pragma once

#include "format/Tag.h"

#include <array>
#include <optional>
#include <vector>

inline constexpr char GroupTypeTableFirstLetter = 'A';
inline constexpr char GroupTypeTableLastLetter = 'W';

// Row i holds the labels that begin with the letter 'A' + i, in the order they are compared.
// Every label but "WRLD" is loaded as a typed group of that record type.
extern const std::array<std::vector<Tag>, GroupTypeTableLastLetter - GroupTypeTableFirstLetter + 1> GroupTypeTable;

// The listed label equal to label, or nullopt when it is not listed (a first byte, taken as a
// signed byte, outside 'A' to 'W' is never listed).
std::optional<Tag> FindGroupType(Tag label);
