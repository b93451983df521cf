// What the structural reader learns about one Oblivion file: its header record, every record
// and group at every depth, and the first place where the layout breaks. Text fields are views
// into the file's bytes (or into editorIdStore), so the bytes must outlive the structure.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using FourCC = std::array<char, 4>;

struct RecordEntry {
    std::uint64_t offset = 0;
    std::uint32_t formId = 0;
    std::uint32_t flags = 0;
    FourCC type{};
    std::string_view editorId;  // the first subrecord's EDID text before its NUL; empty if none
};

struct TopLevelGroup {
    std::uint64_t offset = 0;
    FourCC label{};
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

struct StructureBreak {
    std::uint64_t offset = 0;
    std::string expected;  // what the layout calls for at offset, and what is there instead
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
