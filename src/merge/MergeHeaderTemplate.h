// The header record that opens every merged file: "TES4" with HEDR, CNAM and SNAM, 98 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t MergeHeaderSize = 98;
// Byte 8 is the first flag byte: 0x01 marks a master file, 0x00 a plugin.
inline constexpr std::size_t MergeHeaderMasterFlagOffset = 8;

// The author text of the header's CNAM, which the game-ready merge's header carries too.
inline constexpr std::string_view MergeHeaderAuthor = "Zendrakos Oblivion Torvex";

extern const std::array<std::uint8_t, MergeHeaderSize> MergeHeaderTemplate;
