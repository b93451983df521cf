#include "messages/ErrorText.h"

#include "format/HeaderRecord.h"
#include "format/Layout.h"
#include "format/Tag.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

struct Worded {
    std::string text;
    std::string expected;
};

LayoutBreaks BreakAt(std::uint64_t offset, std::uint64_t size, std::uint64_t room, LayoutBreakKind kind) {
    return {WalkStep{WalkStepKind::Break, offset, size, room, kind}};
}

}  // namespace

// Each kind of error as a person reads it, pinned once here; the other tests compare the typed
// errors.
TEST(ErrorText, WordsEachKindOnce) {
    const std::vector<Worded> table = {
        {ErrorText(SystemError(ENOENT)), "No such file or directory"},
        {ErrorText(SystemError(0)), "Input/output error"},
        {ErrorText(FileError{FileFault::NotARegularFile, 0}), "not a regular file"},
        {ErrorText(FileError{FileFault::ChangedWhileRead, 0}), "changed on disk while it was read"},
        {ErrorText(PathError{"Data/A.esp", SystemError(EACCES)}), "Data/A.esp: Permission denied"},

        {ErrorText(NotAnOblivionFile{}), "not an Oblivion plugin or master file"},
        // The header record as check reports it too.
        {ErrorText(HeaderRecordBreaks{HeaderRecordProblem::NoHedr, 20, 0, 30, 30}),
         "the structure breaks at byte 20: expected the HEDR subrecord at the start of the header record's data"},
        {ExpectedText(HeaderRecordBreaks{HeaderRecordProblem::Missing, 0, 0, 0, 3}), "expected the header record \"TES4\""},
        {ExpectedText(HeaderRecordBreaks{HeaderRecordProblem::OverrunsFile, 4, 500, 0, 100}),
         "expected a header record that ends inside the file, but it declares 500 data bytes, reaching byte 520 of 100"},
        {ExpectedText(HeaderRecordBreaks{HeaderRecordProblem::SubrecordCut, 40, 0, 43, 60}),
         "expected a subrecord header of 6 bytes, but 3 bytes remain of the header record"},
        {ExpectedText(HeaderRecordBreaks{HeaderRecordProblem::SubrecordOverruns, 40, 100, 60, 200}),
         "expected a subrecord that ends inside the header record (byte 60), but it reaches byte 146"},
        {ExpectedText(HeaderRecordBreaks{HeaderRecordProblem::HedrTooShort, 24, 8, 60, 60}),
         "expected 12 data bytes in HEDR, found 8"},
        {ErrorText(BreakAt(70, 500, 120, LayoutBreakKind::GroupOverruns)),
         "the structure breaks at byte 70: a group of 500 bytes runs past the 120 bytes that hold it"},
        {ErrorText(BreakAt(90, 100, 100, LayoutBreakKind::RecordOverruns)),
         "the structure breaks at byte 90: a record of 120 bytes runs past the 100 bytes that hold it"},
        // A group too small is named by its size field.
        {ErrorText(BreakAt(70, 0, 120, LayoutBreakKind::GroupTooSmall)),
         "the structure breaks at byte 74: expected a group size of at least 20 bytes, found 0"},
        {ErrorText(BreakAt(70, 7, 7, LayoutBreakKind::HeaderCut)),
         "the structure breaks at byte 70: 7 bytes are left, too few for a record or group header"},
        {ErrorText(BreakAt(70, 20, 120, LayoutBreakKind::NestedTooDeep)),
         "the structure breaks at byte 70: groups nest deeper than 32 levels"},
        {ErrorText(RecordOutsideGroup{90, Tag("GLOB")}),
         "the structure breaks at byte 90: a \"GLOB\" record lies outside any group"},
        {ErrorText(CompressedDataOversized{0xFFFFFFF0}),
         "its compressed data declares 4294967280 bytes, more than any record holds"},
        {ErrorText(CompressedDataUnreadable{}),
         "its compressed data cannot be decompressed, so its FormIDs cannot be mapped"},
        {ErrorText(TwoSourcesOneName{"A.esp", "a.esp"}),
         "two sources have the name a.esp (A.esp and a.esp): the game loads one file of a name"},
        {ErrorText(NamesItselfAsMaster{"A.esp"}), "A.esp names itself as a master"},
        {ErrorText(NamesMergedFileAsMaster{"B.esp", "Output.esp"}),
         "B.esp names the merged file Output.esp as a master"},
        {ErrorText(SourcesNeedEachOther{{"A.esp", "B.esp", "C.esp"}}),
         "the sources A.esp, B.esp, C.esp name each other as masters, so none can load first"},
        {ErrorText(MastersOrderedTwoWays{"A.esp", "B.esp", "X.esm", "Y.esm"}),
         "A.esp names the master X.esm before Y.esm, but B.esp names Y.esm before X.esm"},
        {ErrorText(MastersOrderedInACircle{"A.esp", "X.esm", "Y.esm"}),
         "A.esp names the master X.esm before Y.esm, but the other sources' orders put Y.esm before X.esm"},
        {ErrorText(MastersUnorderable{}), "the sources' orders of their masters cannot all be kept"},
        {ErrorText(TooManyMasters{255, false}),
         "the merged file would name 255 masters, more than the 254 the game loads for one file"},
        {ErrorText(TooManyMasters{258, true}),
         "it would name 258 masters, more than the 254 the game loads for one file"},
        {ErrorText(MapNamesNoMaster{0x05000901}), "the merge map's FormID 05000901 names no master of the merged file"},
        {ErrorText(MapGivesTwoFormIds{0x900, "A.esp", 0x02000900, 0x01000900}),
         "the merge map gives the object 000900 of A.esp two FormIDs in the merged file, 02000900 and 01000900"},
        {ErrorText(KeptObjectIdTwice{0x900, 0x900, "A.esp", 0x960, "B.esp"}),
         "the earlier merge's map gives two objects the object ID 000900: 000900 of A.esp and 000960 of B.esp"},
        {ErrorText(ObjectIdsNeededUp{}),
         "the merged file's own objects would need more object IDs than a FormID holds"},
        {ErrorText(ObjectIdsUsedUp{}), "the merged file's own objects use every object ID a FormID holds"},
        {ErrorText(MergedGroupOver4GB{TopLevelGroupType, Tag("CELL").Value()}),
         "the merged top-level \"CELL\" group would be larger than 4 GB"},
        {ErrorText(MergedGroupOver4GB{CellChildrenGroupType, 0x0100ABCD}),
         "the merged group of type 6 labelled 0100ABCD would be larger than 4 GB"},
        {ErrorText(RetargetedGroupOver4GB{1234}), "the group at byte 1234 would be larger than 4 GB"},
        {ErrorText(HeaderCannotHoldNames{false}),
         "the merged file's header record cannot hold the names of its sources and masters"},
        {ErrorText(HeaderCannotHoldNames{true}), "its header record cannot hold the names of its new masters"},
        {ErrorText(NamesNoMergedSource{}),
         "it names none of the merged sources as a master, so it needs no retargeting"},

        // A failure names the source and the record it concerns before the problem.
        {ErrorText(MergeFailure{CompressedDataUnreadable{}, "A.esp", RecordPlace{Tag("GLOB"), 0x01000900, 90}}),
         "A.esp: the record GLOB 01000900 at byte 90: its compressed data cannot be decompressed, so its FormIDs "
         "cannot be mapped"},
        {ErrorText(MergeFailure{NotAnOblivionFile{}, "A.esp", std::nullopt}),
         "A.esp: not an Oblivion plugin or master file"},
        {ErrorText(MergeFailure{ObjectIdsUsedUp{}, "", std::nullopt}),
         "the merged file's own objects use every object ID a FormID holds"},
    };
    for (const Worded& row : table) EXPECT_EQ(row.text, row.expected);
}
