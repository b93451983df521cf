// The walk of records and groups: the steps it reports over small built files, sound and broken.
#include "format/Layout.h"
#include "format/StructureWalk.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
using namespace plugin_builder;

// The walks start here, just behind the header record, and both the expected offsets and the
// positions given to Broken count from this point.
const std::size_t kBegin = plugin_builder::HeaderRecord().size();
// A record of 8 data bytes, 28 in all.
const Bytes kBook = Record("BOOK", Edid("A"));

// There is no default branch, so a compiler that warns about unhandled enumerators points here
// when a kind is added.
const char* BreakName(LayoutBreakKind kind) {
    switch (kind) {
        case LayoutBreakKind::HeaderCut:
            return "header cut";
        case LayoutBreakKind::GroupTooSmall:
            return "group too small";
        case LayoutBreakKind::GroupOverruns:
            return "group overruns";
        case LayoutBreakKind::RecordOverruns:
            return "record overruns";
        case LayoutBreakKind::NestedTooDeep:
            return "nested too deep";
    }
    return "?";
}

// One line a step, offsets counted from the walk's start.
std::string StepText(const WalkStep& step, std::size_t begin) {
    std::ostringstream text;
    // Subtracting the start keeps the expected lines independent of the header record's length.
    // The result is unsigned, so a step before begin would show as a huge number.
    const std::uint64_t at = step.offset - begin;
    switch (step.kind) {
        // A record's size counts its data only, while a group's size includes its own 20-byte
        // header. A group holding one record of 8 data bytes therefore reads "size 48": 20 + 20 +
        // 8.
        case WalkStepKind::Record:
            text << "record @" << at << " data " << step.size;
            break;
        case WalkStepKind::GroupStart:
            text << "group @" << at << " size " << step.size;
            break;
        case WalkStepKind::GroupEnd:
            // The position is where the ending group started, not where it stops, which pairs each
            // end with its start line.
            text << "group end @" << at;
            break;
        case WalkStepKind::End:
            text << "end @" << at;
            break;
        case WalkStepKind::Break:
            // size is what the item declares and room is what its parent or the file has left,
            // header included. A record of size 9 breaks with room 28 because it needs 29 bytes.
            // For a cut header both numbers are the bytes left over.
            text << "break " << BreakName(step.breakKind) << " @" << at << " size " << step.size << " room "
                 << step.room;
            break;
    }
    return text.str();
}

std::vector<std::string> Walk(const Bytes& bytes, std::size_t begin) {
    StructureWalk walk(ByteSpan(bytes.data(), bytes.size()), begin);
    std::vector<std::string> steps;
    // Far more steps than any case has: a walk that does not end shows as a failure, not a hang.
    for (int i = 0; i < 1000; ++i) {
        const WalkStep step = walk.Next();
        steps.push_back(StepText(step, begin));
        // The final step is stored before this check, so each list closes with its end or break
        // line.
        if (step.kind == WalkStepKind::End || step.kind == WalkStepKind::Break) break;
    }
    return steps;
}

// Works on a copy and counts from the end of the header record. 4 is the size of the first group,
// and 20 + 4 the size of the first item inside it.
Bytes Broken(Bytes bytes, std::size_t at, std::uint32_t value) {
    PutU32(bytes, kBegin + at, value);
    return bytes;
}

// Groups nested depth deep (the walk does not judge their types), a record in the innermost.
Bytes Nested(int depth) {
    // Built from the inside out, each round wrapping the contents in another 20-byte header. A
    // depth of 2 gives 20 + 20 + 28 = 68 bytes after the header record.
    Bytes contents = kBook;
    for (int i = 0; i < depth; ++i) contents = NestedGroup(0, CellChildrenGroupType, contents);
    return plugin_builder::HeaderRecord() + contents;
}

// Computes the expected lines from the depth, so the cases keep working if DeepestGroupNesting
// changes. Pass fits as false only for a depth greater than that limit.
std::vector<std::string> NestedSteps(int depth, bool fits) {
    std::vector<std::string> steps;
    const int opened = fits ? depth : DeepestGroupNesting;
    for (int i = 0; i < opened; ++i) {
        // A group at level i holds the headers below it and the record. For depth 2 the sizes are
        // 68 at 0 and 48 at 20.
        steps.push_back("group @" + std::to_string(20 * i) + " size " + std::to_string(20 * (depth - i) + 28));
    }
    // The first group beyond the limit is reported as a break instead of being opened. It fills
    // its parent exactly, so size and room are equal, and no group ends follow because a break
    // finishes the walk.
    if (!fits) {
        const int at = 20 * opened;
        const std::string size = std::to_string(20 * (depth - opened) + 28);
        steps.push_back("break nested too deep @" + std::to_string(at) + " size " + size + " room " + size);
        return steps;
    }
    steps.push_back("record @" + std::to_string(20 * depth) + " data 8");
    // Groups close innermost first, so the starts come back in reverse.
    for (int i = depth - 1; i >= 0; --i) steps.push_back("group end @" + std::to_string(20 * i));
    steps.push_back("end @" + std::to_string(20 * depth + 28));
    return steps;
}

struct WalkCase {
    const char* name;
    Bytes bytes;
    std::size_t begin;
    std::vector<std::string> steps;
};

void PrintTo(const WalkCase& walkCase, std::ostream* out) { *out << walkCase.name; }

class StructureWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(StructureWalkTest, ReportsEveryStepUpToTheFirstBreak) {
    EXPECT_EQ(Walk(GetParam().bytes, GetParam().begin), GetParam().steps);
}

// The CELL group takes 20 + 28 for the first cell and 68 for the block, 116 in all. The BOOK group
// therefore starts at 116 and the walk ends at 116 + 48 = 164.
const Bytes kNested = plugin_builder::HeaderRecord() +
                      Group("CELL", Cell(Edid("A")) + InteriorBlock(1, InteriorSubBlock(2, Cell(Edid("B"))))) +
                      Group("BOOK", kBook);
// The block at 20 is 48 bytes long and ends exactly with its parent, so declaring 49 is the
// smallest overrun.
const Bytes kCellBlock = plugin_builder::HeaderRecord() + Group("CELL", InteriorBlock(1, Cell(Edid("A"))));
// The group takes 48 bytes up to the end of the file. The cases change it by the least that
// matters: 49 is one byte too many, and 19 one less than a group header.
const Bytes kOneBook = plugin_builder::HeaderRecord() + Group("BOOK", kBook);

INSTANTIATE_TEST_SUITE_P(
    Files, StructureWalkTest,
    ::testing::Values(
        WalkCase{"EmptyFile", {}, 0, {"end @0"}},
        WalkCase{"HeaderRecordOnly", plugin_builder::HeaderRecord(), kBegin, {"end @0"}},
        WalkCase{"NestedGroups",
                 kNested,
                 kBegin,
                 {"group @0 size 116", "record @20 data 8", "group @48 size 68", "group @68 size 48",
                  "record @88 data 8", "group end @68", "group end @48", "group end @0", "group @116 size 48",
                  "record @136 data 8", "group end @116", "end @164"}},
        WalkCase{"GroupOverrunsItsParent",
                 Broken(kCellBlock, 20 + 4, 49),
                 kBegin,
                 {"group @0 size 68", "break group overruns @20 size 49 room 48"}},
        WalkCase{"GroupOverrunsTheFile", Broken(kOneBook, 4, 49), kBegin, {"break group overruns @0 size 49 room 48"}},
        WalkCase{"RecordOverrunsItsGroup",
                 Broken(kOneBook, 20 + 4, 9),
                 kBegin,
                 {"group @0 size 48", "break record overruns @20 size 9 room 28"}},
        WalkCase{"RecordOverrunsTheFile",
                 Truncated(plugin_builder::HeaderRecord() + kBook, kBegin + 27),
                 kBegin,
                 {"break record overruns @0 size 8 room 27"}},
        WalkCase{"GroupCutShortByTheFile",
                 Truncated(kOneBook, kBegin + 47),
                 kBegin,
                 {"break group overruns @0 size 48 room 47"}},
        WalkCase{
            "GroupSmallerThanItsHeader", Broken(kOneBook, 4, 19), kBegin, {"break group too small @0 size 19 room 48"}},
        WalkCase{"GroupOfOnlyItsHeader",
                 plugin_builder::HeaderRecord() + Group("BOOK", {}),
                 kBegin,
                 {"group @0 size 20", "group end @0", "end @20"}},
        WalkCase{"HeaderCutAtTheEnd",
                 kOneBook + Zeros(7),
                 kBegin,
                 {"group @0 size 48", "record @20 data 8", "group end @0", "break header cut @48 size 7 room 7"}},
        WalkCase{"HeaderCutInsideAGroup",
                 plugin_builder::HeaderRecord() + Group("BOOK", kBook + Zeros(19)),
                 kBegin,
                 {"group @0 size 67", "record @20 data 8", "break header cut @48 size 19 room 19"}},
        WalkCase{"NestedAsDeepAsFollowed", Nested(DeepestGroupNesting), kBegin, NestedSteps(DeepestGroupNesting, true)},
        WalkCase{"NestedTooDeep", Nested(DeepestGroupNesting + 1), kBegin,
                 NestedSteps(DeepestGroupNesting + 1, false)}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(StructureWalk, RepeatsItsLastStepOnceFinished) {
    // The first file finishes with an end and the second with a break, so both ways of finishing
    // are covered.
    for (const Bytes& bytes : {kOneBook, Broken(kOneBook, 4, 19)}) {
        StructureWalk walk(ByteSpan(bytes.data(), bytes.size()), kBegin);
        WalkStep last = walk.Next();
        while (last.kind != WalkStepKind::End && last.kind != WalkStepKind::Break) last = walk.Next();
        const WalkStep again = walk.Next();
        // Comparing the texts covers only the fields that StepText prints for that kind of step.
        EXPECT_EQ(StepText(again, kBegin), StepText(last, kBegin));
    }
}

}  // namespace
