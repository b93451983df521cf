// The byte layout of Oblivion plugin and master files: a file is the header record "TES4" and
// then top-level groups; a group holds records and nested groups; a record's data is a run of
// subrecords. The fields of the three headers are read and written in format/Headers.h.
#pragma once

#include <cstdint>

inline constexpr int RecordHeaderSize = 20;
inline constexpr int GroupHeaderSize = 20;
inline constexpr int SubrecordHeaderSize = 6;

// Where single fields lie, for the places that name a field's position in a report or rewrite one
// field in place; everything else reads and writes headers whole through format/Headers.h.
inline constexpr int RecordDataSizeOffset = 4;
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

