// Tags: the four bytes that name a record type, a subrecord or a group ("GRUP"), without a
// terminator. They compare as bytes (case-sensitive), or as the 32-bit value their bytes make.
#pragma once

#include "format/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <string>

// A tag as the 32-bit value its four bytes make, for comparing words without a call.
constexpr std::uint32_t TagValue(const char* tag) {
    return MakeUInt32LE(static_cast<std::uint8_t>(tag[0]), static_cast<std::uint8_t>(tag[1]),
                        static_cast<std::uint8_t>(tag[2]), static_cast<std::uint8_t>(tag[3]));
}

// The four bytes of a tag from the value TagValue makes of them.
inline std::string TagBytesOf(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// Exact, case-sensitive comparison over four bytes.
inline bool TagEquals(const void* word, const char* tag) { return std::memcmp(word, tag, 4) == 0; }

inline constexpr char TagTES4[] = "TES4";  // the header record of an Oblivion (and later) file
inline constexpr char TagTES3[] = "TES3";  // the header record of a Morrowind file
inline constexpr char TagHEDR[] = "HEDR";  // the header record's version and counts
inline constexpr char TagMAST[] = "MAST";  // a master's file name
inline constexpr char TagDATA[] = "DATA";
inline constexpr char TagCNAM[] = "CNAM";  // the header record's author
inline constexpr char TagSNAM[] = "SNAM";  // the header record's description
inline constexpr char TagGRUP[] = "GRUP";
inline constexpr char TagEDID[] = "EDID";  // editor ID
inline constexpr char TagXXXX[] = "XXXX";  // the size of a subrecord longer than 65535 bytes
inline constexpr char TagWRLD[] = "WRLD";
inline constexpr char TagCELL[] = "CELL";
inline constexpr char TagDIAL[] = "DIAL";
