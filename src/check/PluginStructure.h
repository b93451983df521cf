// What the structural reader learns about one Oblivion file: its header record, every record
// and group at every depth, and the first place where the layout breaks. Text fields are views
// into the file's bytes (or into editorIdStore), so the bytes must outlive the structure.
#pragma once

#include "format/HeaderRecord.h"
#include "format/Tag.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RecordEntry {
    std::uint64_t offset = 0;
    std::uint32_t formId = 0;
    std::uint32_t flags = 0;
    Tag type;
    std::string_view editorId;  // the first subrecord's EDID text before its NUL; empty if none
    std::uint32_t dataSize = 0;
    std::uint32_t topLevelGroup = 0;  // its index in PluginStructure::topLevelGroups
    // The type of the outermost children group the record lies in (1 a world's, 6 and 8 to 10 a
    // cell's, 7 a topic's); 0 when it lies in no children group.
    std::int32_t childrenGroupType = 0;
};

struct TopLevelGroup {
    std::uint64_t offset = 0;
    Tag label;
    std::uint64_t records = 0;  // at every depth inside the group
    std::uint64_t compressed = 0;
};

struct HeaderRecordInfo {
    bool master = false;  // flag bit 0 of the header record
    float version = 0;
    std::uint32_t declaredCount = 0;  // HEDR: records plus groups, the header record not counted
    std::uint32_t nextObjectId = 0;
    std::vector<std::string_view> masters;  // MAST subrecords, in order; index i is mod index i
};

// The file itself, or a group whose header has been read.
struct ContainerPlace {
    bool isFile = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::int32_t groupType = 0;
    Tag label;
};

// A record or group that was read whole.
struct ItemPlace {
    bool isGroup = false;
    std::uint64_t start = 0;
    Tag type;  // a record's
};

// What the layout calls for where it breaks, and what is there instead.
enum class BreakKind {
    HeaderRecord,         // the header record: headerProblem, with at, size and end as it gives them
    HeaderCut,            // fewer than 20 bytes remain of container for a header: size
    NotAHeader,           // found is neither "GRUP" nor a record type
    GroupTooSmall,        // the group at `at` declares size, below 20
    GroupOverruns,        // the group at `at` declares size bytes, past container's end
    GroupTypeNotAllowed,  // container holds only allowedGroupTypes, not foundGroupType
    LabelNotARecordType,  // a top-level group labelled found
    RecordAtTopLevel,     // a record of type found outside any group
    RecordOfWrongType,    // a record of type found in the top-level group of another type
    RecordOverruns,       // the record of type found at `at` declares size data bytes, past container's end
    ItemEndsElsewhere,    // item declares its end at `at`, but the next header begins distance bytes before or after
};

struct StructureBreak {
    std::uint64_t offset = 0;  // where the break is
    BreakKind kind = BreakKind::HeaderRecord;
    HeaderRecordProblem headerProblem = HeaderRecordProblem::None;
    std::uint64_t at = 0;    // the header in question
    std::uint64_t size = 0;  // the size it declares (or the bytes remaining)
    std::uint64_t end = 0;   // HeaderRecord: where the header record ends
    std::uint64_t fileSize = 0;
    ContainerPlace container;
    ItemPlace item;
    Tag found;
    std::int32_t foundGroupType = 0;
    std::vector<std::int32_t> allowedGroupTypes;
    std::uint64_t distance = 0;
    bool before = false;
};

struct PluginStructure {
    bool hasHeader = false;  // the header record and its HEDR were read
    HeaderRecordInfo header;
    std::vector<RecordEntry> records;  // every record after the header record, in file order
    std::vector<TopLevelGroup> topLevelGroups;
    std::uint64_t groupCount = 0;  // groups at every depth
    std::optional<StructureBreak> broken;
    std::deque<std::string> editorIdStore;  // editor IDs inflated from compressed records
};
