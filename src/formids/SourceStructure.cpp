#include "formids/SourceStructure.h"

#include "format/GameDetection.h"
#include "format/Headers.h"
#include "format/StructureWalk.h"

namespace {

// An item as read, its group's contents not yet placed: they are, by index, once the group ends.
struct ReadItem {
    ByteSpan bytes;
    bool group = false;
    std::uint32_t first = 0, count = 0;  // a group's contents in the items
};

// Reads the records and groups of file after its header record into structure: in one walk, each
// group's contents put side by side in the items as the group ends.
Expected<void, MergeProblem> ReadItems(ByteSpan file, std::uint64_t begin, SourceStructure& structure) {
    StructureWalk walk(file, begin);
    std::vector<ReadItem> placed;
    // The contents of each group being read, innermost last, after those of the file's top.
    std::vector<std::vector<ReadItem>> open(1);
    std::size_t depth = 0;
    const auto place = [&](std::vector<ReadItem>& contents) {
        const auto first = static_cast<std::uint32_t>(placed.size());
        placed.insert(placed.end(), contents.begin(), contents.end());
        contents.clear();
        return first;
    };
    while (true) {
        const WalkStep step = walk.Next();
        switch (step.kind) {
            case WalkStepKind::Record:
                // Records stand in groups: one outside them would be left out without a word.
                // docs/behaviour.md: Game-ready: structure.
                if (depth == 0) return Unexpected(RecordOutsideGroup{step.offset, step.recordHeader.type});
                open[depth].push_back({file.subspan(step.offset, RecordHeaderSize + step.size)});
                break;
            case WalkStepKind::GroupStart:
                open[depth].push_back({file.subspan(step.offset, GroupHeaderSize), true});
                if (++depth == open.size()) open.emplace_back();
                break;
            case WalkStepKind::GroupEnd: {
                const auto count = static_cast<std::uint32_t>(open[depth].size());
                const std::uint32_t first = place(open[depth]);
                --depth;
                open[depth].back().first = first;
                open[depth].back().count = count;
                break;
            }
            case WalkStepKind::End: {
                const auto count = static_cast<std::uint32_t>(open[0].size());
                const std::uint32_t first = place(open[0]);
                structure.items.reserve(placed.size());
                for (const ReadItem& item : placed) structure.items.push_back({item.bytes, {}});
                const SourceItem* items = structure.items.data();
                for (std::size_t i = 0; i < placed.size(); ++i) {
                    if (placed[i].group) structure.items[i].children = {items + placed[i].first, placed[i].count};
                }
                structure.top = {items + first, count};
                return {};
            }
            case WalkStepKind::Break:
                return Unexpected(LayoutBreaks{step});
        }
    }
}

}  // namespace

Expected<SourceStructure, MergeProblem> ReadSourceStructure(ByteSpan file) {
    if (DetectGame(file) != FileGame::Oblivion) return Unexpected(NotAnOblivionFile{});
    const HeaderRecordRead read = ReadHeaderRecord(file);
    if (read.problem != HeaderRecordProblem::None)
        return Unexpected(HeaderRecordBreaks{read.problem, read.offset, read.size, read.end, file.size()});
    SourceStructure structure;
    structure.file = file;
    structure.header = read.header;
    if (const Expected<void, MergeProblem> items = ReadItems(file, read.end, structure); !items)
        return Unexpected(items.Error());
    return structure;
}

RecordPlace SourceStructure::PlaceOf(const SourceItem& record) const {
    return {RecordTypeOf(record), RecordFormIdOf(record), OffsetOf(record)};
}

Tag RecordTypeOf(const SourceItem& record) { return ReadRecordHeader(record.bytes.data()).type; }
std::uint32_t RecordFormIdOf(const SourceItem& record) { return ReadRecordHeader(record.bytes.data()).formId; }
std::int32_t GroupTypeOf(const SourceItem& group) { return ReadGroupHeader(group.bytes.data()).type; }
std::uint32_t GroupLabelOf(const SourceItem& group) { return ReadGroupHeader(group.bytes.data()).label; }
