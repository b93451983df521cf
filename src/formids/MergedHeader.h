// The header record of a game-ready merged file, built from its sources: the true count of what
// the file holds, its next object ID, and the masters its records point into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MergedMaster {
    std::string name;
    std::uint64_t data = 0;  // the 8 bytes of its DATA, as the first source naming it has them
};

struct MergedHeaderFields {
    bool master = false;
    float version = 0.8f;
    std::uint32_t recordCount = 0;  // records and groups, the header record not counted
    std::uint32_t nextObjectId = 0;
    std::string author;
    std::string description;
    std::vector<MergedMaster> masters;
};

// "TES4" with HEDR, CNAM, SNAM and a MAST with its DATA per master. nullopt when a text is too long
// for its subrecord's 16-bit size.
std::optional<std::vector<std::uint8_t>> BuildMergedHeader(const MergedHeaderFields& fields);
