// The byte layout of Oblivion plugin and master files: a file is the header record "TES4" and
// then top-level groups; a group holds records and nested groups; a record's data is a run of
// subrecords. The three headers are written here once, byte for byte.
#pragma once

#include <cstdint>

inline constexpr int RecordHeaderSize = 20;
inline constexpr int GroupHeaderSize = 20;
inline constexpr int SubrecordHeaderSize = 6;

// Header layouts as in the file (every member is a byte array, so no padding).
struct RecordHeader {
    char Type[4];
    std::uint8_t DataSize[4];  // bytes of data after this header
    std::uint8_t Flags[4];     // RecordFlags
    std::uint8_t FormId[4];
    std::uint8_t VersionControl[4];
};
struct GroupHeader {
    char Tag[4];                // "GRUP"
    std::uint8_t GroupSize[4];  // the whole group, these 20 bytes included
    char Label[4];              // top-level groups: the record type they hold; others: see GroupType
    std::uint8_t GroupType[4];  // GroupType
    std::uint8_t Stamp[4];
};
struct SubrecordHeader {
    char Tag[4];
    std::uint8_t DataSize[2];  // 0 after an "XXXX" subrecord, whose 4 data bytes hold the size
};
static_assert(sizeof(RecordHeader) == RecordHeaderSize);
static_assert(sizeof(GroupHeader) == GroupHeaderSize);
static_assert(sizeof(SubrecordHeader) == SubrecordHeaderSize);

// Offsets of the fields within the headers, for reads over plain bytes.
inline constexpr int RecordDataSizeOffset = 4;
inline constexpr int RecordFlagsOffset = 8;
inline constexpr int RecordFormIdOffset = 12;
inline constexpr int GroupSizeOffset = 4;
inline constexpr int GroupLabelOffset = 8;
inline constexpr int GroupTypeOffset = 12;
inline constexpr int SubrecordDataSizeOffset = 4;

enum RecordFlags : std::uint32_t {
    RecordFlagMaster = 0x00000001,      // on the header record: the file is a master
    RecordFlagCompressed = 0x00040000,  // the data is a 4-byte size and a zlib stream
};

// What a group's label means follows from its type.
enum GroupType : std::int32_t {
    TopLevelGroupType = 0,               // label: the record type
    WorldChildrenGroupType = 1,          // label: the worldspace's FormID
    InteriorCellBlockGroupType = 2,      // label: the block number
    InteriorCellSubBlockGroupType = 3,   // label: the sub-block number
    ExteriorCellBlockGroupType = 4,      // label: the grid position (y low 16 bits, x high)
    ExteriorCellSubBlockGroupType = 5,   // label: the grid position
    CellChildrenGroupType = 6,           // label: the cell's FormID
    TopicChildrenGroupType = 7,          // label: the topic's FormID
    CellPersistentChildrenGroupType = 8, // label: the cell's FormID
    CellTemporaryChildrenGroupType = 9,  // label: the cell's FormID
    CellVisibleDistantChildrenGroupType = 10,  // label: the cell's FormID
};
inline constexpr std::int32_t LastGroupType = CellVisibleDistantChildrenGroupType;

// The stamp the writer puts into every group header it makes.
inline constexpr std::uint8_t GroupStamp[4] = {0x1E, 0x27, 0x00, 0x00};
