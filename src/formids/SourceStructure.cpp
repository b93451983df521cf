#include "formids/SourceStructure.h"

#include "format/GameDetection.h"
#include "format/Layout.h"
#include "format/Tags.h"

namespace {

std::string At(std::size_t offset, const std::string& what) {
    return "the structure breaks at byte " + std::to_string(offset) + ": " + what;
}

// Reads the records and groups in file[begin, end) into items.
bool ReadItems(ByteSpan file, std::size_t begin, std::size_t end, int depth, std::vector<SourceItem>& items,
               std::string& failure) {
    std::size_t at = begin;
    while (at < end) {
        if (end - at < RecordHeaderSize) {
            failure = At(at, std::to_string(end - at) + " bytes are left, too few for a record or group header");
            return false;
        }
        SourceItem& item = items.emplace_back();
        item.offset = at;
        item.group = TagAt(file, at, TagGRUP);
        const std::uint64_t size = item.group
                                       ? U32At(file, at + GroupSizeOffset)
                                       : RecordHeaderSize + std::uint64_t{U32At(file, at + RecordDataSizeOffset)};
        if (size < RecordHeaderSize || size > end - at) {
            failure = At(at, std::string(item.group ? "a group" : "a record") + " of " + std::to_string(size) +
                                 " bytes runs past the " + std::to_string(end - at) + " bytes that hold it");
            return false;
        }
        if (item.group) {
            if (depth == DeepestGroupNesting) {
                failure = At(at, "groups nest deeper than " + std::to_string(DeepestGroupNesting) + " levels");
                return false;
            }
            item.bytes = file.subspan(at, GroupHeaderSize);
            if (!ReadItems(file, at + GroupHeaderSize, at + size, depth + 1, item.children, failure)) return false;
        } else {
            item.bytes = file.subspan(at, size);
        }
        at += size;
    }
    return true;
}

}  // namespace

std::optional<SourceStructure> ReadSourceStructure(ByteSpan file, std::string& failure) {
    if (DetectGame(file) != FileGame::Oblivion) {
        failure = "not an Oblivion plugin or master file";
        return std::nullopt;
    }
    const HeaderRecordRead read = ReadHeaderRecord(file);
    if (read.problem != HeaderRecordProblem::None) {
        failure = "its header record breaks at byte " + std::to_string(read.offset);
        return std::nullopt;
    }
    SourceStructure structure;
    structure.header = read.header;
    if (!ReadItems(file, read.end, file.size(), 0, structure.top, failure)) return std::nullopt;
    return structure;
}

std::uint32_t RecordTypeOf(const SourceItem& record) { return U32At(record.bytes, 0); }
std::uint32_t RecordFormIdOf(const SourceItem& record) { return U32At(record.bytes, RecordFormIdOffset); }
std::int32_t GroupTypeOf(const SourceItem& group) {
    return static_cast<std::int32_t>(U32At(group.bytes, GroupTypeOffset));
}
std::uint32_t GroupLabelOf(const SourceItem& group) { return U32At(group.bytes, GroupLabelOffset); }
