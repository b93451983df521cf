// The layout of Oblivion plugin and master files: byte order, tags, and the three headers.
// Every multi-byte integer is little-endian; tags are four bytes without a terminator.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int RecordHeaderSize = 20;
inline constexpr int GroupHeaderSize = 20;
inline constexpr int SubrecordHeaderSize = 6;

// A header record is accepted only when its data size is below this.
inline constexpr std::int32_t HeaderDataSizeLimit = 1000;

inline constexpr std::int32_t TopLevelGroupType = 0;
inline constexpr std::int32_t WorldChildrenGroupType = 1;

inline constexpr char TagTES4[] = "TES4";
inline constexpr char TagHEDR[] = "HEDR";
inline constexpr char TagGRUP[] = "GRUP";
inline constexpr char TagEDID[] = "EDID";
inline constexpr char TagWRLD[] = "WRLD";

// The stamp the writer puts into every group header it makes.
inline constexpr std::uint8_t GroupStamp[4] = {0x1E, 0x27, 0x00, 0x00};

// b0 + b1 * 256 + b2 * 65536 + b3 * 2^24; 16-bit sizes pass b2 = b3 = 0.
constexpr std::uint32_t MakeUInt32LE(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8) |
           (static_cast<std::uint32_t>(b2) << 16) | (static_cast<std::uint32_t>(b3) << 24);
}

// The four bytes at bytes, least significant first.
inline std::uint32_t MakeUInt32LE(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return MakeUInt32LE(b[0], b[1], b[2], b[3]);
}

// A size field as the readers hold it: signed, so 2^31 and more read as negative.
inline std::int32_t SignedSize(const void* bytes) { return static_cast<std::int32_t>(MakeUInt32LE(bytes)); }

// Exact, case-sensitive comparison over four bytes.
inline bool TagEquals(const void* word, const char* tag) { return std::memcmp(word, tag, 4) == 0; }

// A tag as the 32-bit value its four bytes make, for comparing words without a call.
constexpr std::uint32_t TagValue(const char* tag) {
    return MakeUInt32LE(static_cast<std::uint8_t>(tag[0]), static_cast<std::uint8_t>(tag[1]),
                        static_cast<std::uint8_t>(tag[2]), static_cast<std::uint8_t>(tag[3]));
}

// Header layouts, byte for byte as in the file (every member is a byte array, so no padding).
struct RecordHeader {
    char Type[4];
    std::uint8_t DataSize[4];  // bytes of data after this header
    std::uint8_t Flags[4];     // bit 0 of the first byte marks a master file's header record
    std::uint8_t Unknown1[4];
    std::uint8_t Unknown2[4];
};
struct GroupHeader {
    char Tag[4];                // "GRUP"
    std::uint8_t GroupSize[4];  // the whole group, these 20 bytes included
    char Label[4];              // top-level groups: the record type they hold
    std::uint8_t GroupType[4];  // 0 top-level, 1 world children, further values for nested groups
    std::uint8_t Stamp[4];
};
struct SubrecordHeader {
    char Tag[4];
    std::uint8_t DataSize[2];
};
static_assert(sizeof(RecordHeader) == RecordHeaderSize);
static_assert(sizeof(GroupHeader) == GroupHeaderSize);
static_assert(sizeof(SubrecordHeader) == SubrecordHeaderSize);
