#include "formids/SourceStructure.h"

#include "format/GameDetection.h"
#include "format/Headers.h"
#include "format/StructureWalk.h"

namespace {

constexpr std::uint32_t NotAGroup = 0xFFFFFFFF;

// Where a group's contents are in the items, by index, while the items still move.
struct Contents {
    std::uint32_t first = NotAGroup, count = 0;
};

// Reads the records and groups of file after its header record into structure: in one walk, each
// group's contents put side by side in the items as the group ends; the groups point at them once
// every item is in place.
Expected<void, MergeProblem> ReadItems(ByteSpan file, std::uint64_t begin, SourceStructure& structure) {
    StructureWalk walk(file, begin);
    std::vector<SourceItem>& placed = structure.items;
    std::vector<Contents> contents;  // by item in placed
    // The items of each group being read, innermost last, after those of the file's top.
    struct Open {
        std::vector<SourceItem> items;
        std::vector<Contents> contents;
    };
    std::vector<Open> open(1);
    std::size_t depth = 0;
    const auto place = [&](Open& items) {
        const Contents placedAt{static_cast<std::uint32_t>(placed.size()), static_cast<std::uint32_t>(items.items.size())};
        placed.insert(placed.end(), items.items.begin(), items.items.end());
        contents.insert(contents.end(), items.contents.begin(), items.contents.end());
        items.items.clear();
        items.contents.clear();
        return placedAt;
    };
    while (true) {
        const WalkStep step = walk.Next();
        switch (step.kind) {
            case WalkStepKind::Record:
                // Records stand in groups: one outside them would be left out without a word.
                // docs/behaviour.md: Game-ready: structure.
                if (depth == 0) return Unexpected(RecordOutsideGroup{step.offset, step.recordHeader.type});
                open[depth].items.push_back(SourceItem::Record(file.data() + step.offset, static_cast<std::uint32_t>(step.size), step.recordHeader));
                open[depth].contents.emplace_back();
                break;
            case WalkStepKind::GroupStart:
                open[depth].items.push_back(SourceItem::Group(file.data() + step.offset, step.groupHeader));
                open[depth].contents.emplace_back();
                if (++depth == open.size()) open.emplace_back();
                break;
            case WalkStepKind::GroupEnd: {
                const Contents placedAt = place(open[depth]);
                open[--depth].contents.back() = placedAt;
                break;
            }
            case WalkStepKind::End: {
                const Contents top = place(open[0]);
                SourceItem* items = placed.data();
                for (std::size_t i = 0; i < placed.size(); ++i) {
                    if (contents[i].first != NotAGroup) placed[i].PlaceContents(items + contents[i].first, contents[i].count);
                }
                structure.top = {items + top.first, top.count};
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

