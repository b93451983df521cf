// The fields of the three headers, read from and written to the file's bytes in this one place.
// A reader takes a pointer to bytes its caller has found whole (20 for a record or a group, 6 for a
// subrecord, after a check such as Fits); it reads each word little-endian, so that one field used
// of the struct compiles to one load. A group header's first word is always "GRUP" and a record's
// is its type, so telling them apart is a look at that word before either is read.
#pragma once

#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

#include <cstdint>

// The stamp the writer puts into every group header it makes.
inline constexpr std::uint32_t WrittenGroupStamp = 0x0000271E;

struct RecordHeaderFields {
    Tag type;
    std::uint32_t dataSize = 0;  // bytes of data after the header
    std::uint32_t flags = 0;     // RecordFlags
    std::uint32_t formId = 0;
    std::uint32_t versionControl = 0;
    friend constexpr bool operator==(const RecordHeaderFields&, const RecordHeaderFields&) = default;
};

struct GroupHeaderFields {
    std::uint32_t size = 0;  // the whole group, its header included
    // Top-level groups: the record type they hold; the others: a FormID, a block number or a grid
    // position, as their type says. Kept as the word, since it is a tag only at the top level.
    std::uint32_t label = 0;
    std::int32_t type = 0;  // GroupType
    std::uint32_t stamp = WrittenGroupStamp;
    constexpr Tag LabelTag() const { return Tag(label); }
    friend constexpr bool operator==(const GroupHeaderFields&, const GroupHeaderFields&) = default;
};

struct SubrecordHeaderFields {
    Tag tag;
    std::uint16_t dataSize = 0;  // 0 after an "XXXX" subrecord, whose 4 data bytes hold the size
};

namespace header_words {
// The word at index (counted in words) of the header at bytes.
constexpr std::uint32_t At(const std::uint8_t* bytes, int index) {
    const std::uint8_t* word = bytes + 4 * index;
    return MakeUInt32LE(word[0], word[1], word[2], word[3]);
}
inline void Put(std::uint8_t* bytes, int index, std::uint32_t value) { StoreUInt32LE(bytes + 4 * index, value); }
}  // namespace header_words

constexpr RecordHeaderFields ReadRecordHeader(const std::uint8_t* header) {
    using header_words::At;
    return {Tag(At(header, 0)), At(header, 1), At(header, 2), At(header, 3), At(header, 4)};
}

// The group header at header, whose first word is "GRUP".
constexpr GroupHeaderFields ReadGroupHeader(const std::uint8_t* header) {
    using header_words::At;
    return {At(header, 1), At(header, 2), static_cast<std::int32_t>(At(header, 3)), At(header, 4)};
}

constexpr SubrecordHeaderFields ReadSubrecordHeader(const std::uint8_t* header) {
    return {Tag(header_words::At(header, 0)), static_cast<std::uint16_t>(MakeUInt32LE(header[4], header[5], 0, 0))};
}

// The 20 bytes of the header at into.
inline void WriteRecordHeader(std::uint8_t* into, const RecordHeaderFields& header) {
    using header_words::Put;
    Put(into, 0, header.type.Value());
    Put(into, 1, header.dataSize);
    Put(into, 2, header.flags);
    Put(into, 3, header.formId);
    Put(into, 4, header.versionControl);
}
inline void WriteGroupHeader(std::uint8_t* into, const GroupHeaderFields& header) {
    using header_words::Put;
    Put(into, 0, Tag("GRUP").Value());
    Put(into, 1, header.size);
    Put(into, 2, header.label);
    Put(into, 3, static_cast<std::uint32_t>(header.type));
    Put(into, 4, header.stamp);
}
