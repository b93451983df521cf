#include "formids/SourceStructure.h"

#include "format/GameDetection.h"
#include "format/Layout.h"
#include "format/StructureWalk.h"

namespace {

// Reads the records and groups of file after its header record into top.
Expected<void, MergeProblem> ReadItems(ByteSpan file, std::uint64_t begin, std::vector<SourceItem>& top) {
    StructureWalk walk(file, begin);
    // The item lists being filled, innermost last; each is the children of an item of the one
    // before, which grows no further while it is open, so the pointers stay valid.
    std::vector<std::vector<SourceItem>*> open{&top};
    while (true) {
        const WalkStep step = walk.Next();
        switch (step.kind) {
            case WalkStepKind::Record:
                // Records stand in groups: one outside them would be left out without a word.
                // docs/behaviour.md: Game-ready: structure.
                if (open.size() == 1)
                    return Unexpected(RecordOutsideGroup{step.offset, Tag::Of(file.data() + step.offset)});
                open.back()->push_back(
                    SourceItem{file.subspan(step.offset, RecordHeaderSize + step.size), step.offset, false, {}});
                break;
            case WalkStepKind::GroupStart: {
                SourceItem& group = open.back()->emplace_back(
                    SourceItem{file.subspan(step.offset, GroupHeaderSize), step.offset, true, {}});
                open.push_back(&group.children);
                break;
            }
            case WalkStepKind::GroupEnd:
                open.pop_back();
                break;
            case WalkStepKind::End:
                return {};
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
    structure.header = read.header;
    if (const Expected<void, MergeProblem> items = ReadItems(file, read.end, structure.top); !items)
        return Unexpected(items.Error());
    return structure;
}

Tag RecordTypeOf(const SourceItem& record) { return Tag::Of(record.bytes.data()); }
std::uint32_t RecordFormIdOf(const SourceItem& record) { return U32At(record.bytes, RecordFormIdOffset); }
std::int32_t GroupTypeOf(const SourceItem& group) {
    return static_cast<std::int32_t>(U32At(group.bytes, GroupTypeOffset));
}
std::uint32_t GroupLabelOf(const SourceItem& group) { return U32At(group.bytes, GroupLabelOffset); }
RecordPlace RecordPlaceOf(const SourceItem& record) {
    return {RecordTypeOf(record), RecordFormIdOf(record), record.offset};
}
