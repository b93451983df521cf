// The subrecords of a record's data (decompressed): each a tag, a 16-bit size and its data. A
// subrecord longer than 65535 bytes is preceded by an "XXXX" subrecord whose 4 data bytes hold
// its size; its own size field is then not used.
#pragma once

#include "format/Tag.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

struct Subrecord {
    Tag tag;
    std::size_t offset;      // where its 6-byte header starts within the record data
    std::span<const std::uint8_t> data;
};

// Where the subrecords of a record's data stop fitting: at offset, either fewer than 6 bytes are
// left for a header (headerCut), or the data declared (size, after an "XXXX" one its size) runs
// past the record's end.
struct SubrecordBreak {
    std::size_t offset;
    bool headerCut;
    std::uint64_t size;  // the declared data size (not set when headerCut)
};

// Visits every subrecord in order; the "XXXX" one is not visited itself but sizes the next. Stops
// at the first subrecord that does not fit and says where.
std::optional<SubrecordBreak> WalkSubrecords(std::span<const std::uint8_t> recordData,
                                             const std::function<void(const Subrecord&)>& visit);

// WalkSubrecords, true when every subrecord fitted.
bool ForEachSubrecord(std::span<const std::uint8_t> recordData, const std::function<void(const Subrecord&)>& visit);
