// A source file of the game-ready merge read whole: its header record, and every record and group
// at every depth, each a view into the file's bytes.
#pragma once

#include "base/Expected.h"
#include "format/ByteSpan.h"
#include "format/HeaderRecord.h"
#include "format/Tag.h"
#include "formids/MergeFailure.h"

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

// The structure of a file, or where and why it breaks: the file is not an Oblivion file, its header
// record cannot be read, or a record or group does not fit in what holds it.
Expected<SourceStructure, MergeProblem> ReadSourceStructure(ByteSpan file);

// The record type, or for a group its type and label, of an item.
Tag RecordTypeOf(const SourceItem& record);
std::uint32_t RecordFormIdOf(const SourceItem& record);
std::int32_t GroupTypeOf(const SourceItem& group);
std::uint32_t GroupLabelOf(const SourceItem& group);
RecordPlace RecordPlaceOf(const SourceItem& record);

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
