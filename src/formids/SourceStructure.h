// A source file of the game-ready merge read whole: its header record, and every record and group
// at every depth, each a view into the file's bytes.
#pragma once

#include "base/Expected.h"
#include "format/ByteSpan.h"
#include "format/HeaderRecord.h"
#include "format/Headers.h"
#include "format/Tag.h"
#include "formids/MergeFailure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A large source holds a million of these, 32 bytes each: where its bytes are, and what its
// header said when the structure was read, so that no later pass reads a header again (and
// finds it otherwise, or misses the cache on it).
class SourceItem {
public:
    // dataSize as the walk found that it fits, which a header read again need not say.
    static SourceItem Record(const std::uint8_t* at, std::uint32_t dataSize, const RecordHeaderFields& header) {
        return {at, nullptr, dataSize, header.flags, header.type.Value(), header.formId};
    }
    // A group, its contents placed once they are read.
    static SourceItem Group(const std::uint8_t* at, const GroupHeaderFields& header) {
        return {at, nullptr, 0, 0, static_cast<std::uint32_t>(header.type), header.label};
    }
    void PlaceContents(const SourceItem* contents, std::uint32_t count) {
        contents_ = contents;
        countOrFlags_ = count;
    }

    // A record: its header and data; a group: its 20-byte header.
    ByteSpan Bytes() const { return {at_, contents_ == nullptr ? RecordHeaderSize + std::size_t{size_} : GroupHeaderSize}; }
    // A group's contents, in file order; a record has none.
    std::span<const SourceItem> Children() const { return {contents_, contents_ == nullptr ? 0 : countOrFlags_}; }
    bool IsGroup() const { return contents_ != nullptr; }  // an empty group's contents are still somewhere
    std::uint32_t RecordFlags() const { return countOrFlags_; }
    std::uint32_t Type() const { return type_; }
    std::uint32_t FormIdOrLabel() const { return id_; }

private:
    SourceItem(const std::uint8_t* at, const SourceItem* contents, std::uint32_t size, std::uint32_t countOrFlags,
               std::uint32_t type, std::uint32_t id)
        : at_(at), contents_(contents), size_(size), countOrFlags_(countOrFlags), type_(type), id_(id) {}

    const std::uint8_t* at_;
    const SourceItem* contents_;  // null for a record
    std::uint32_t size_;          // a record's data
    std::uint32_t countOrFlags_;  // a group's contents; a record's flags
    std::uint32_t type_;          // the record type, or the group type
    std::uint32_t id_;            // the record's FormID, or the group's label
};
static_assert(sizeof(SourceItem) == 32);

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
        return static_cast<std::uint64_t>(item.Bytes().data() - file.data());
    }
    RecordPlace PlaceOf(const SourceItem& record) const;
};

// The structure of a file, or where and why it breaks: the file is not an Oblivion file, its header
// record cannot be read, or a record or group does not fit in what holds it.
Expected<SourceStructure, MergeProblem> ReadSourceStructure(ByteSpan file);

// An item's header fields as read with the structure.
inline bool IsGroup(const SourceItem& item) { return item.IsGroup(); }
inline Tag RecordTypeOf(const SourceItem& record) { return Tag(record.Type()); }
inline std::uint32_t RecordFormIdOf(const SourceItem& record) { return record.FormIdOrLabel(); }
inline bool RecordCompressed(const SourceItem& record) { return (record.RecordFlags() & RecordFlagCompressed) != 0; }
inline std::int32_t GroupTypeOf(const SourceItem& group) { return static_cast<std::int32_t>(group.Type()); }
inline std::uint32_t GroupLabelOf(const SourceItem& group) { return group.FormIdOrLabel(); }

// Calls visit for every record below items, at every depth, in file order.
template <class Visit>
void ForEachRecord(std::span<const SourceItem> items, Visit&& visit) {
    for (const SourceItem& item : items) {
        if (IsGroup(item)) {
            ForEachRecord(item.Children(), visit);
        } else {
            visit(item);
        }
    }
}
