// The header record that opens every merged file of the plain merge: "TES4" with HEDR, CNAM and
// SNAM, 98 bytes, the same whatever the file holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The author text of the header's CNAM, which the game-ready merge's header carries too.
inline constexpr std::string_view MergeHeaderAuthor = "Zendrakos Oblivion Torvex";

// The header, with the master flag for a master file.
std::vector<std::uint8_t> MergeHeader(bool master);
