#include "formids/SourceStructure.h"

#include "format/GameDetection.h"
#include "format/Layout.h"
#include "format/StructureWalk.h"

namespace {

std::string BreakText(const WalkStep& broken) {
    switch (broken.breakKind) {
        case LayoutBreakKind::HeaderCut:
            return std::to_string(broken.room) + " bytes are left, too few for a record or group header";
        case LayoutBreakKind::GroupTooSmall:
            return "a group needs at least " + std::to_string(GroupHeaderSize) + " bytes, found " +
                   std::to_string(broken.size);
        case LayoutBreakKind::GroupOverruns:
        case LayoutBreakKind::RecordOverruns: {
            const bool group = broken.breakKind == LayoutBreakKind::GroupOverruns;
            const std::uint64_t size = group ? broken.size : RecordHeaderSize + broken.size;
            return std::string(group ? "a group" : "a record") + " of " + std::to_string(size) +
                   " bytes runs past the " + std::to_string(broken.room) + " bytes that hold it";
        }
        case LayoutBreakKind::NestedTooDeep:
            return "groups nest deeper than " + std::to_string(DeepestGroupNesting) + " levels";
    }
    return {};
}

// The byte a break is named by: a group's size when that is too small, else the item's header.
std::uint64_t BreakOffset(const WalkStep& broken) {
    return broken.offset + (broken.breakKind == LayoutBreakKind::GroupTooSmall ? GroupSizeOffset : 0);
}

bool BreakAt(std::uint64_t offset, const std::string& why, std::string& failure) {
    failure = "the structure breaks at byte " + std::to_string(offset) + ": " + why;
    return false;
}

// Reads the records and groups of file after its header record into top.
bool ReadItems(ByteSpan file, std::uint64_t begin, std::vector<SourceItem>& top, std::string& failure) {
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
                    return BreakAt(step.offset, "a \"" + std::string(TextAt(file, step.offset, 4)) +
                                                    "\" record lies outside any group", failure);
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
                return true;
            case WalkStepKind::Break:
                return BreakAt(BreakOffset(step), BreakText(step), failure);
        }
    }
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
    if (!ReadItems(file, read.end, structure.top, failure)) return std::nullopt;
    return structure;
}

std::uint32_t RecordTypeOf(const SourceItem& record) { return U32At(record.bytes, 0); }
std::uint32_t RecordFormIdOf(const SourceItem& record) { return U32At(record.bytes, RecordFormIdOffset); }
std::int32_t GroupTypeOf(const SourceItem& group) {
    return static_cast<std::int32_t>(U32At(group.bytes, GroupTypeOffset));
}
std::uint32_t GroupLabelOf(const SourceItem& group) { return U32At(group.bytes, GroupLabelOffset); }
