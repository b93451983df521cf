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
#include <span>
#include <string>
#include <vector>

// A large source holds a million of these: two views and nothing else.
struct SourceItem {
    ByteSpan bytes;  // a record: its header and data; a group: its 20-byte header
    // A group's contents, in file order; a record's has no data at all, an empty group's has.
    std::span<const SourceItem> children;
};

struct SourceStructure {
    SourceStructure() = default;
    // The views point into items, whose storage a move keeps and a copy would not.
    SourceStructure(SourceStructure&&) noexcept = default;
    SourceStructure& operator=(SourceStructure&&) noexcept = default;
    SourceStructure(const SourceStructure&) = delete;
    SourceStructure& operator=(const SourceStructure&) = delete;

    ByteSpan file;
    HeaderRecord header;
    std::span<const SourceItem> top;  // what follows the header record: normally top-level groups
    std::vector<SourceItem> items;    // every item, each group's contents side by side

    std::uint64_t OffsetOf(const SourceItem& item) const {
        return static_cast<std::uint64_t>(item.bytes.data() - file.data());
    }
    RecordPlace PlaceOf(const SourceItem& record) const;
};

// The structure of a file, or where and why it breaks: the file is not an Oblivion file, its header
// record cannot be read, or a record or group does not fit in what holds it.
Expected<SourceStructure, MergeProblem> ReadSourceStructure(ByteSpan file);

// Known without reading the item's bytes again, which may have changed since.
inline bool IsGroup(const SourceItem& item) { return item.children.data() != nullptr; }
// The record type, or for a group its type and label, of an item.
Tag RecordTypeOf(const SourceItem& record);
std::uint32_t RecordFormIdOf(const SourceItem& record);
std::int32_t GroupTypeOf(const SourceItem& group);
std::uint32_t GroupLabelOf(const SourceItem& group);

// Calls visit for every record below items, at every depth, in file order.
template <class Visit>
void ForEachRecord(std::span<const SourceItem> items, Visit&& visit) {
    for (const SourceItem& item : items) {
        if (IsGroup(item)) {
            ForEachRecord(item.children, visit);
        } else {
            visit(item);
        }
    }
}
