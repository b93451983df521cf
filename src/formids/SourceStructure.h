// A source file of the game-ready merge read whole: its header record, and every record and group
// at every depth, each a view into the file's bytes.
#pragma once

#include "format/ByteSpan.h"
#include "format/HeaderRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SourceItem {
    ByteSpan bytes;          // a record: its header and data; a group: its 20-byte header
    std::size_t offset = 0;  // in the file
    bool group = false;
    std::vector<SourceItem> children;  // a group's contents, in file order
};

struct SourceStructure {
    HeaderRecord header;
    std::vector<SourceItem> top;  // what follows the header record: normally top-level groups
};

// The structure of a file; nullopt with failure set (the byte where it breaks, and why) when the
// file is not an Oblivion file or a record or group does not fit in what holds it.
std::optional<SourceStructure> ReadSourceStructure(ByteSpan file, std::string& failure);

// The record type, or for a group its type and label, of an item.
std::uint32_t RecordTypeOf(const SourceItem& record);
std::uint32_t RecordFormIdOf(const SourceItem& record);
std::int32_t GroupTypeOf(const SourceItem& group);
std::uint32_t GroupLabelOf(const SourceItem& group);

// Calls visit for every record below items, at every depth, in file order.
template <class Visit>
void ForEachRecord(const std::vector<SourceItem>& items, Visit&& visit) {
    for (const SourceItem& item : items) {
        if (item.group) {
            ForEachRecord(item.children, visit);
        } else {
            visit(item);
        }
    }
}
