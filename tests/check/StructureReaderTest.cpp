// The structural reader on the real test files and on built files broken in one place each.
#include "CheckBuilders.h"
#include "cli/BreakText.h"
#include "format/GameDetection.h"
#include "check/StructureReader.h"
#include "format/Layout.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {
using namespace plugin_builder;
using namespace check_builders;

// Reads four bytes as a little-endian number: 14 00 00 00 gives 20. The top byte is widened before
// its shift, because a byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
// Nothing checks the range, so at + 3 must lie inside b.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Records and groups found by following sizes alone, without judging anything.
struct Counts {
    std::uint64_t records = 0, groups = 0, compressed = 0;
};
// Walks one level and calls itself for a group's contents. A group's size includes its own 20-byte
// header, so its contents run from at + 20 to at + size; a record's size leaves the header out, so
// the step is 20 + size. The sizes are taken as they stand, so run it only on bytes that
// ReadStructure found unbroken.
void CountItems(const Bytes& b, std::size_t at, std::size_t end, Counts& counts) {
    while (at + 20 <= end) {
        const std::size_t size = U32(b, at + 4);
        if (std::string(b.begin() + at, b.begin() + at + 4) == "GRUP") {
            ++counts.groups;
            CountItems(b, at + 20, at + size, counts);
            at += size;
        } else {
            ++counts.records;
            counts.compressed += (U32(b, at + 8) & 0x00040000) != 0;
            at += 20 + size;
        }
    }
}

struct RealFile {
    const char* path;
    FileGame format;
    // Empty for a file that must read without a break, or whose structure is not read here;
    // otherwise the offset where the break must be.
    std::optional<std::uint64_t> breakAt;
};

class RealFileStructure : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealFileStructure, FormatStructureAndCountsMatchTheFile) {
    const RealFile& file = GetParam();
    const Bytes bytes = ReadFileBytes(TestData(file.path));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(DetectGame(bytes), file.format);
    // The files of the other games only have to be recognised; the rest of the test is for
    // Oblivion's format.
    if (file.format != FileGame::Oblivion) return;

    const PluginStructure s = ReadStructure(bytes);
    ASSERT_TRUE(s.hasHeader);
    // The count lies at byte 30: 20 bytes of record header, 6 of the first subrecord's type and
    // size, and 4 of the version come before it.
    EXPECT_EQ(s.header.declaredCount, U32(bytes, 30));
    // A file with a known break stops here, because CountItems below would follow sizes that may
    // be wrong.
    if (file.breakAt) {
        ASSERT_TRUE(s.broken);
        EXPECT_EQ(s.broken->offset, *file.breakAt) << ExpectedText(*s.broken);
        return;
    }
    // The message dereferences s.broken, which works because GoogleTest evaluates it only when the
    // assertion fails, and then broken is set.
    ASSERT_FALSE(s.broken) << s.broken->offset << ": " << ExpectedText(*s.broken);
    Counts counts;
    // Starts behind the header record, which neither count includes. With 50 bytes of header data
    // the walk would begin at byte 70.
    CountItems(bytes, 20 + U32(bytes, 4), bytes.size(), counts);
    EXPECT_EQ(s.records.size(), counts.records);
    EXPECT_EQ(s.groupCount, counts.groups);
    // In every real Oblivion file the header counts the records and groups after it.
    EXPECT_EQ(s.records.size() + s.groupCount, s.header.declaredCount);
    std::uint64_t compressed = 0;
    std::set<std::string> labels;
    for (const TopLevelGroup& g : s.topLevelGroups) {
        compressed += g.compressed;
        EXPECT_TRUE(labels.insert(g.label.Text()).second) << "repeated label";
    }
    EXPECT_EQ(compressed, counts.compressed);
    for (const RecordEntry& r : s.records) {
        // Every NPC_ has an editor ID, also those stored compressed.
        if (r.type.Text() == "NPC_") {
            EXPECT_FALSE(r.editorId.empty()) << r.offset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TestData, RealFileStructure,
    ::testing::Values(RealFile{"oblivion/Blank.esm", FileGame::Oblivion, {}},
                      RealFile{"oblivion/Blank.esp", FileGame::Oblivion, {}},
                      RealFile{"oblivion/Blank - Master Dependent.esm", FileGame::Oblivion, {}},
                      RealFile{"oblivion/OOStartingMod.esp", FileGame::Oblivion, {}},
                      RealFile{"oblivion/OOArena.esp", FileGame::Oblivion, {}},
                      RealFile{"oblivion/OblivionOnline.esp", FileGame::Oblivion, {}},
                      RealFile{"oblivion/WaterDragonScaleEdit.esp", FileGame::Oblivion, {}},
                      RealFile{"foreign/Skyrim-Blank.esm", FileGame::LaterGame, {}},
                      RealFile{"foreign/Fallout4-Blank.esp", FileGame::LaterGame, {}},
                      RealFile{"foreign/Morrowind-Blank.esm", FileGame::Morrowind, {}},
                      RealFile{"foreign/OblivionOnline-damaged.esp", FileGame::Oblivion, 3488}));

TEST(StructureReader, KnownFactsOfTheRealFiles) {
    const Bytes starting = ReadFileBytes(TestData("oblivion/OOStartingMod.esp"));
    const PluginStructure s = ReadStructure(starting);
    EXPECT_EQ(s.topLevelGroups.size(), 18u);
    std::uint64_t compressed = 0;
    for (const TopLevelGroup& g : s.topLevelGroups) compressed += g.compressed;
    EXPECT_EQ(compressed, 31u);

    const Bytes water = ReadFileBytes(TestData("oblivion/WaterDragonScaleEdit.esp"));
    const PluginStructure w = ReadStructure(water);
    ASSERT_EQ(w.header.masters.size(), 2u);
    EXPECT_EQ(w.header.masters[0], "Oblivion.esm");
    EXPECT_NEAR(w.header.version, 1.0f, 1e-6f);
}

// Six groups enclose one another here: WRLD, the world's children, block, sub-block, the cell's
// children and its temporary children. The three records come out in file order: WRLD, CELL, REFR.
TEST(StructureReader, ReadsTheWholeWorldspaceNesting) {
    const Bytes refr = RecordWithId("REFR", 0x903, {});
    // The header declares 0 although nine items follow. ReadStructure must report no break for
    // that, so a wrong count is not a matter of structure.
    const Bytes file =
        Header(0) +
        Group("WRLD",
              RecordWithId("WRLD", 0x900, Edid("Tamriel")) +
                  WorldChildren(
                      0x900, ExteriorBlock(0, 0,
                                           ExteriorSubBlock(0, 0,
                                                            RecordWithId("CELL", 0x901, Edid("Wild")) +
                                                                CellChildren(0x901, TemporaryChildren(0x901, refr))))));
    const PluginStructure s = ReadStructure(file);
    ASSERT_FALSE(s.broken) << s.broken->offset << ": " << ExpectedText(*s.broken);
    EXPECT_EQ(s.groupCount, 6u);
    ASSERT_EQ(s.records.size(), 3u);
    EXPECT_EQ(s.records[1].editorId, "Wild");
    EXPECT_EQ(s.records[2].formId, 0x903u);
    EXPECT_EQ(s.records[2].offset, file.size() - refr.size());
    ASSERT_EQ(s.topLevelGroups.size(), 1u);
    // The top-level group counts the records at every depth below it, not just the one WRLD
    // directly inside.
    EXPECT_EQ(s.topLevelGroups[0].records, 3u);
}

// A sound file of two BOOK records, then one change that breaks it, and where the break must be.
struct Damage {
    const char* name;
    Bytes (*make)();
    std::uint64_t breakAt;
    const char* says;
};

// 3 stands for one group and two records. The constants from here to kDamages build on one another
// and are initialised in the order written, so keep that order.
const Bytes kHeader = Header(3);
const Bytes kFirst = RecordWithId("BOOK", 0x801, Edid("BookOne"));
const Bytes kSecond = RecordWithId("BOOK", 0x802, Edid("BookTwo"));
const std::size_t kGroupAt = kHeader.size();
const std::size_t kFirstAt = kGroupAt + 20;
const std::size_t kSecondAt = kFirstAt + kFirst.size();
Bytes Sound() { return kHeader + Group("BOOK", kFirst + kSecond); }

const Damage kDamages[] = {
    {"RecordPastItsGroupsEnd",
     [] {
         Bytes b = Sound();
         // The group now ends one byte before its second record does. The break is put at that
         // record, not at the group whose size was changed.
         PutU32(b, kGroupAt + 4, U32(b, kGroupAt + 4) - 1);
         return b;
     },
     kSecondAt, "expected a record that ends by byte"},
    {"GroupSmallerThanItsHeader",
     [] {
         Bytes b = Sound();
         PutU32(b, kGroupAt + 4, 19);
         return b;
     },
     kGroupAt + 4, "at least 20"},
    {"GroupPastTheFilesEnd", [] { return Truncated(Sound(), Sound().size() - 1); }, kGroupAt, "the end of the file"},
    {"BytesTooFewForAHeader",
     [] {
         return Sound() + Bytes{1, 2, 3};
     },
     Sound().size(), "3 bytes remain"},
    {"RecordTypeThatIsNoTag",
     [] {
         Bytes b = Sound();
         b[kSecondAt + 2] = 'o';
         return b;
     },
     kSecondAt, "expected a record or group header"},
    {"RecordOfAnotherTypeInTheGroup", [] { return kHeader + Group("BOOK", kFirst + RecordWithId("ACTI", 9, {})); },
     kSecondAt, "expected a \"BOOK\" record"},
    {"NestedGroupOfAWrongType", [] { return kHeader + Group("BOOK", NestedGroup(0, CellTemporaryChildrenGroupType, kFirst)); },
     kFirstAt + 12, "expected no group"},
    {"RecordAtTheTopLevel", [] { return kHeader + kFirst; }, kGroupAt, "expected a top-level group"},
    {"HeaderRecordPastTheFilesEnd",
     [] {
         Bytes b = Sound();
         PutU32(b, 4, 0x10000);
         return b;
     },
     4, "header record"},
    {"NoHeaderRecord", [] { return Group("BOOK", kFirst); }, 0, "TES4"},
    {"RecordDeclaringOneByteMore",
     [] {
         Bytes b = kHeader + Group("BOOK", kFirst + kSecond + RecordWithId("BOOK", 0x803, Edid("BookThree")));
         // The first record now claims to end at kSecondAt + 1, one byte into the second. The
         // break is put where the second record's header stands, not at the changed size.
         PutU32(b, kFirstAt + 4, U32(b, kFirstAt + 4) + 1);
         return b;
     },
     kSecondAt, "1 byte before the end it declares"},
};

class DamagedStructure : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStructure, BreaksWhereTheDamageIs) {
    const PluginStructure s = ReadStructure(GetParam().make());
    ASSERT_TRUE(s.broken);
    EXPECT_EQ(s.broken->offset, GetParam().breakAt) << ExpectedText(*s.broken);
    EXPECT_NE(ExpectedText(*s.broken).find(GetParam().says), std::string::npos) << ExpectedText(*s.broken);
}

INSTANTIATE_TEST_SUITE_P(Built, DamagedStructure, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StructureReader, SoundBuiltFileIsSound) {
    const PluginStructure s = ReadStructure(Sound());
    EXPECT_FALSE(s.broken);
    EXPECT_EQ(s.records.size() + s.groupCount, 3u);
}

// Every cut of a real file is sound exactly where a top-level group began, and otherwise breaks
// inside the bytes that are left (the suite also runs under ASan).
TEST(StructureReader, EveryTruncationEndsInsideTheBytes) {
    const Bytes full = ReadFileBytes(TestData("oblivion/Blank.esm"));
    // A file cut right after its header record is sound with no groups at all. The first group
    // starts at the same place, and the set keeps that offset once.
    std::set<std::size_t> boundaries{20 + U32(full, 4)};
    for (const TopLevelGroup& g : ReadStructure(full).topLevelGroups) boundaries.insert(g.offset);
    // The whole file is not among the cuts; keep 0 is, and must break since 0 is no boundary.
    for (std::size_t keep = 0; keep < full.size(); ++keep) {
        SCOPED_TRACE(keep);
        const PluginStructure s = ReadStructure(Truncated(full, keep));
        // Holds in both directions: a cut at a boundary must read without a break, any other must
        // have one.
        EXPECT_EQ(!s.broken, boundaries.count(keep) == 1);
        if (s.broken) {
            EXPECT_LE(s.broken->offset, keep);
        }
    }
}

}  // namespace
