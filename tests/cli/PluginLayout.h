// The layout of a plugin file read from its own bytes by the format's rules, independent of the
// program's loaders: the header record and each top-level group with the records and nested
// groups directly inside it. The expectations of the end-to-end tests are computed from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LayoutItem {
    bool isGroup = false;
    std::string type;  // record type, or a nested group's label bytes
    std::size_t offset = 0;
    std::size_t length = 0;      // every byte of it, header included
    std::uint32_t dataSize = 0;  // records: the data size of the header
    std::int32_t groupType = 0;  // nested groups
    std::string editorId;        // records: the text of a first "EDID" subrecord, up to its NUL
};

struct LayoutGroup {
    std::string label;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::vector<LayoutItem> items;
    bool Flat() const;  // holds records only
};

struct PluginLayout {
    bool oblivionHeader = false;  // "TES4" at 0 and "HEDR" at 20
    std::uint32_t headerDataSize = 0;
    std::vector<LayoutGroup> groups;
    // Every group's contents add up to its size and the last group ends at the end of the file.
    bool sound = false;
};

PluginLayout ReadLayout(const std::vector<std::uint8_t>& bytes);
