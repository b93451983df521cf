// A walk of a plugin file's records and groups at every depth, written for the tests on its own
// (it shares no code with the readers under test), so that what a reader reports can be checked
// against it. It assumes a sound file: the shared real plugins and the tests' own fixtures.
#pragma once

#include "format/Tag.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace record_walk {

struct WalkedSubrecord {
    Tag tag;
    std::size_t dataOffset;     // where its data starts within the record's data
    std::size_t size;
};

struct WalkedRecord {
    Tag type;
    std::uint32_t formId;
    std::uint64_t offset;            // of its header in the file
    bool compressed;
    std::vector<std::uint8_t> data;  // decompressed
    std::vector<WalkedSubrecord> subrecords;
};

struct WalkedGroup {
    std::uint64_t offset;
    std::uint32_t label;
    std::int32_t groupType;
    std::uint32_t precedingRecordFormId;  // of the record just before it in its parent (0 if none)
    std::uint32_t parentLabel;            // of the group that holds it (0 at the top level)
};

struct WalkedFile {
    std::vector<std::string> masters;
    std::vector<WalkedRecord> records;  // after the header record, in file order
    std::vector<WalkedGroup> groups;
};

WalkedFile WalkFile(std::span<const std::uint8_t> bytes);

// The little-endian word at bytes[at] (which must hold it).
std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at);

}  // namespace record_walk
