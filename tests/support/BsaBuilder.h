// BSA archives (Oblivion's version 103) for tests, laid out as the game's own are: the header,
// the folder records, each folder's name and file records, the file names, then the data
// (#include "support/BsaBuilder.h").
//
//     const BuiltBsa built = BuildBsa({{"sound\\voice\\a.esp\\imperial\\m", "x_00000801_1.mp3", Contents("mp3")},
//                                      {"meshes", "box.nif", Contents("nif"), /*toggled=*/true}},
//                                     /*compressedByDefault=*/true);
//
// Files are grouped by folder in the order the folders first appear. A file is stored compressed
// when the archive's default, turned by its toggle bit, says so. The offsets of every part are
// returned beside the bytes, so that a test can break any field of a well-formed archive. The name
// hashes are left 0: the reader does not look at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bsa_builder {

struct BsaEntry {
    std::string folder;
    std::string name;
    std::vector<std::uint8_t> contents;
    bool toggled = false;  // the file's compression is the opposite of the archive's default
};

struct BuiltBsa {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> folderRecords;  // offset of each folder's record
    std::vector<std::size_t> folderNames;    // offset of each folder's name (its length byte)
    std::vector<std::size_t> fileRecords;    // offset of each file's record, in the archive's order
    std::vector<std::size_t> fileData;       // offset of each file's stored bytes
    std::size_t fileNames = 0;               // offset of the file names
};

BuiltBsa BuildBsa(const std::vector<BsaEntry>& files, bool compressedByDefault);

// The bytes of text, for file contents.
std::vector<std::uint8_t> Contents(std::string_view text);

// Writes bytes to path (made with its folders); for archives and loose files in test folders.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace bsa_builder
