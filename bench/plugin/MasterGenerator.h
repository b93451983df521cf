// Writes large master files shaped like Oblivion.esm: a header record, about 60 flat top-level
// groups of records with realistic sizes, a CELL group of interior cells in blocks, and one WRLD
// group whose worldspaces hold nested exterior cell groups with most of the bytes.
#pragma once

#include <cstdint>
#include <string>

struct GeneratedMaster {
    std::uint64_t Bytes = 0;
    std::uint64_t Records = 0;  // records of every kind, nested ones included
    std::uint64_t Groups = 0;
};

// Writes about targetBytes to path, streaming (memory stays small whatever the size). The same
// seed gives the same file. Throws std::runtime_error when the file cannot be written.
GeneratedMaster WriteLargeMaster(const std::string& path, std::uint64_t targetBytes, std::uint32_t seed = 1);
