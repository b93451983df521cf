// The references check over small built files: which references it calls broken, how it counts
// them per subrecord kind, and where it says the first one is.
#include "CheckBuilders.h"
#include "check/References.h"
#include "check/StructureReader.h"
#include "format/Compression.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {
using namespace plugin_builder;
using namespace check_builders;

// The file names one master, so its own records have mod index 01.
const Bytes kHeader = Header(0, {"Oblivion.esm"});
const std::uint64_t kFirstRecord = kHeader.size() + 20;  // after the top-level group's header

using Kind = std::tuple<ReferenceProblem, std::string, std::string, std::uint64_t, std::uint32_t, std::uint32_t,
                        std::uint64_t, std::uint64_t>;

// Tags become text, so the cases can be written with plain strings and compared as whole tuples.
Kind KindOf(const BrokenReferences& b) {
    return {b.problem,     b.recordType.Text(), b.subrecord.Text(),  b.count,
            b.firstFormId, b.firstRecordFormId, b.firstRecordOffset, b.firstDataOffset};
}

// The last two counts default to zero, so just the cases with a record that can't be inflated have
// to give them.
struct ReferencesCase {
    const char* name;
    Bytes records;  // the contents of one top-level NPC_ group
    std::uint64_t references;
    std::vector<Kind> broken;
    std::uint64_t unreadable = 0;
    std::uint64_t oversized = 0;
};

// gtest prints a failing parameter with this, giving the case's name in place of its bytes.
std::ostream& operator<<(std::ostream& out, const ReferencesCase& c) { return out << c.name; }

constexpr auto NoMaster = ReferenceProblem::NamesNoMaster;
constexpr auto NoRecord = ReferenceProblem::NoSuchRecord;

// Ten bytes: a 6-byte subrecord header and a 4-byte FormID. Index 00 is below the file's own 01,
// so it adds one sound reference and moves whatever follows it by ten bytes.
const Bytes kRace = Subrecord("RNAM", U32(0x00012345));  // a master's record: sound

// Record offsets count from the start of the file, data offsets from the start of the record's
// data, inflated if it was compressed. In the per-kind case the subrecords start at 0, 10 and 20,
// which puts the CNAM's FormID at 16 and the second RNAM's at 26. Compressed data opens with its
// inflated size, so the two records that stay closed take 20 + 4 + 4 = 28 bytes; their neighbour
// is still checked, at kFirstRecord + 28.
const ReferencesCase kCases[] = {
    {"IntoAMaster", RecordWithId("NPC_", 0x01000801, kRace), 1, {}},
    {"IntoARecordOfTheFile",
     RecordWithId("NPC_", 0x01000801, Subrecord("RNAM", U32(0x01000802))) + RecordWithId("NPC_", 0x01000802, kRace), 2,
     {}},
    {"ModIndexThatNamesNoMaster", RecordWithId("NPC_", 0x01000801, Subrecord("RNAM", U32(0x02000001))), 1,
     {{NoMaster, "NPC_", "RNAM", 1, 0x02000001, 0x01000801, kFirstRecord, 6}}},
    {"OwnIndexWithoutSuchARecord", RecordWithId("NPC_", 0x01000801, Subrecord("RNAM", U32(0x01000999))), 1,
     {{NoRecord, "NPC_", "RNAM", 1, 0x01000999, 0x01000801, kFirstRecord, 6}}},
    {"CountedPerSubrecordKindWithTheFirstOne",
     RecordWithId("NPC_", 0x01000801, kRace + Subrecord("CNAM", U32(0x05000001)) + Subrecord("RNAM", U32(0x01000777))) +
         RecordWithId("NPC_", 0x01000802, Subrecord("CNAM", U32(0x06000002)) + Subrecord("RNAM", U32(0x01000778))),
     5,
     {{NoMaster, "NPC_", "CNAM", 2, 0x05000001, 0x01000801, kFirstRecord, 16},
      {NoRecord, "NPC_", "RNAM", 2, 0x01000777, 0x01000801, kFirstRecord, 26}}},
    {"CompressedRecordReadInflated", CompressedRecord("NPC_", 0x01000801, kRace + Subrecord("RNAM", U32(0x03000001))), 2,
     {{NoMaster, "NPC_", "RNAM", 1, 0x03000001, 0x01000801, kFirstRecord, 16}}},
    {"CompressedRecordThatDoesNotInflate",
     RecordWithId("NPC_", 0x01000801, U32(100) + Bytes{1, 2, 3, 4}, 0x00040000) +
         RecordWithId("NPC_", 0x01000802, Subrecord("RNAM", U32(0x01000999))),
     1, {{NoRecord, "NPC_", "RNAM", 1, 0x01000999, 0x01000802, kFirstRecord + 28, 6}}, 1},
    // One byte more than any record may hold: not inflated, and not counted as broken.
    {"CompressedRecordThatDeclaresTooMuch",
     RecordWithId("NPC_", 0x01000801, U32(MostInflatedRecordBytes + 1) + Bytes{1, 2, 3, 4}, 0x00040000) +
         RecordWithId("NPC_", 0x01000802, Subrecord("RNAM", U32(0x01000999))),
     1, {{NoRecord, "NPC_", "RNAM", 1, 0x01000999, 0x01000802, kFirstRecord + 28, 6}}, 0, 1},
};

// Instantiated tests run under the suite name BuiltFiles/ReferencesCheck, so the plain TEST that
// shares this name is in a suite of its own.
class ReferencesCheck : public ::testing::TestWithParam<ReferencesCase> {};

// The record that the first reference names could lie in the part that was not read, so its
// absence proves nothing and it isn't called broken. The second record's reference would name no
// master, but it is not even counted.
TEST(ReferencesCheck, NoObjectIsMissingWhenTheStructureBreaksBeforeTheFilesEnd) {
    Bytes file = kHeader + Group("NPC_", RecordWithId("NPC_", 0x01000801, Subrecord("RNAM", U32(0x01000802))) +
                                             RecordWithId("NPC_", 0x02000001, Subrecord("RNAM", U32(0x03000001))));
    // The first record takes 20 + 10 = 30 bytes, and the size field is 4 bytes into the second.
    // Claiming 100 bytes of data where 10 follow runs past the group's end, while the file keeps
    // its length.
    PutU32(file, kFirstRecord + 30 + 4, 100);  // the second record ends past its group
    const PluginStructure structure = ReadStructure(file);
    ASSERT_TRUE(structure.broken);
    const ReferenceCheck check = CheckReferences(file, structure);
    EXPECT_EQ(check.references, 1u);
    EXPECT_TRUE(check.broken.empty());
}

TEST_P(ReferencesCheck, CountsTheBrokenOnesPerKind) {
    const ReferencesCase& c = GetParam();
    const Bytes file = kHeader + Group("NPC_", c.records);
    const PluginStructure structure = ReadStructure(file);
    // A broken structure would change which references are judged, so each case must be sound
    // here.
    ASSERT_FALSE(structure.broken);
    const ReferenceCheck check = CheckReferences(file, structure);
    EXPECT_EQ(check.references, c.references);
    std::vector<Kind> broken;
    for (const BrokenReferences& b : check.broken) broken.push_back(KindOf(b));
    // Compared as vectors, so the order of the kinds matters too.
    EXPECT_EQ(broken, c.broken);
    EXPECT_EQ(check.unreadableRecords, c.unreadable);
    // In the case with an unreadable record, that record comes first in the group; in the others
    // there must be no offset at all.
    EXPECT_EQ(check.firstUnreadableOffset, c.unreadable ? std::optional<std::uint64_t>(kFirstRecord) : std::nullopt);
    ASSERT_EQ(check.oversized.has_value(), c.oversized != 0);
    if (check.oversized) {
        EXPECT_EQ(check.oversized->records, c.oversized);
        EXPECT_EQ(check.oversized->first.type.Text(), "NPC_");
        EXPECT_EQ(check.oversized->first.formId, 0x01000801u);
        EXPECT_EQ(check.oversized->first.offset, kFirstRecord);
        // The size is reported as the record declares it. One byte over the limit is enough to be
        // refused, which pins the boundary.
        EXPECT_EQ(check.oversized->firstDeclared, MostInflatedRecordBytes + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltFiles, ReferencesCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
