// The record schema over small records built here: which FormIDs it finds, at which offsets of
// the record data, and what it leaves alone.
#include "format/RecordSchema.h"
#include "format/RecordSchemaTable.h"
#include "format/Tag.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace plugin_builder;

namespace {

using Found = std::vector<std::pair<std::string, std::size_t>>;  // subrecord tag, offset

// Keeps the finds in the order they are reported, so the comparison checks order and count as well
// as the offsets.
Found FormIdsOf(const char* recordType, const Bytes& data) {
    Found found;
    ForEachFormId(Tag::Of(recordType), data,
                  [&](Tag tag, std::size_t offset) { found.emplace_back(tag.Text(), offset); });
    return found;
}

// A condition: type byte with flags, value, function index, two parameters, 4 unused bytes.
Bytes Condition(std::uint8_t typeAndFlags, std::uint32_t value, std::uint32_t function, std::uint32_t first,
                std::uint32_t second) {
    // Behind the 6-byte subrecord header the value lies at 10, the function index at 14 and the
    // two parameters at 18 and 22. Those are the offsets the condition cases expect.
    return Subrecord("CTDA", Bytes{typeAndFlags, 0, 0, 0} + U32(value) + U32(function) + U32(first) + U32(second) +
                                 Zeros(4));
}

// Only offsets are compared, so these values need only be non-zero: a FormID of 0 is not reported.
// They differ in the top byte, 01 against 00, and both must be found.
constexpr std::uint32_t kRef = 0x01000ABC;
constexpr std::uint32_t kOther = 0x00012345;

// data holds the subrecords alone, without a record header. In the first case Edid takes 10 bytes
// and FULL 11, so RNAM starts at 21 and its FormID at 27. ZZZZ is skipped, but its 10 bytes still
// count, which puts the FormID of CNAM at 47.
struct SchemaCase {
    const char* name;
    const char* recordType;
    Bytes data;
    Found expected;
};

// GoogleTest prints a failing parameter through this, so the report shows the case name and not
// its bytes.
std::ostream& operator<<(std::ostream& out, const SchemaCase& c) { return out << c.name; }

// Offsets count from the start of the record data: a first subrecord's data is at 6.
const SchemaCase kCases[] = {
    {"PlainFormIdsAndUnknownSubrecordsSkipped",
     "NPC_",
     Edid("Npc") + Subrecord("FULL", Text("Name")) + Subrecord("RNAM", U32(kRef)) + Subrecord("ZZZZ", U32(kOther)) +
         Subrecord("CNAM", U32(kOther)),
     {{"RNAM", 27}, {"CNAM", 47}}},
    {"StructWithFormIdFirst",
     "NPC_",
     Subrecord("SNAM", U32(kRef) + Bytes{3, 0, 0, 0}) + Subrecord("CNTO", U32(kOther) + U32(5)),
     {{"SNAM", 6}, {"CNTO", 20}}},
    {"SameTagMeansNoFormIdInAnotherRecordType",
     "CREA",
     Subrecord("RNAM", Bytes{0x80}) + Subrecord("SNAM", U32(kRef) + Zeros(4)),
     {{"SNAM", 13}}},
    {"NullFormIdIsNone", "ACTI", Subrecord("SCRI", U32(0)) + Subrecord("SNAM", U32(kRef)), {{"SNAM", 16}}},
    {"FormIdInsideAStruct",
     "REFR",
     Subrecord("NAME", U32(kOther)) + Subrecord("XLOC", Bytes{50, 0, 0, 0} + U32(kRef) + Zeros(4)) +
         Subrecord("XTEL", U32(kRef) + Zeros(24)),
     {{"NAME", 6}, {"XLOC", 20}, {"XTEL", 34}}},
    {"StructTooShortForItsFormId", "REFR", Subrecord("XLOC", Bytes{50, 0, 0, 0, 1, 2}), {}},
    {"ArrayOfFormIds",
     "CELL",
     Subrecord("XCLR", U32(kRef) + U32(kOther) + U32(0) + U32(kRef)),
     {{"XCLR", 6}, {"XCLR", 10}, {"XCLR", 18}}},
    {"ArrayOfStructsYieldsOnlyWhatFits",
     "CLMT",
     Subrecord("WLST", U32(kRef) + U32(60) + U32(kOther)),
     {{"WLST", 6}, {"WLST", 14}}},
    {"SeveralFormIdsOfOneStructAscending",
     "MGEF",
     Subrecord("DATA", U32(1) + U32(0) + U32(kRef) + Zeros(12) + U32(kOther) + U32(0) + U32(kOther) + U32(kRef)),
     {{"DATA", 14}, {"DATA", 30}, {"DATA", 38}, {"DATA", 42}}},
    {"ConditionWithAReferenceParameter", "INFO", Condition(0x00, 0, 72, kRef, 7), {{"CTDA", 18}}},
    {"ConditionWithTwoFormIdParameters", "PACK", Condition(0x00, 0, 230, kRef, kOther), {{"CTDA", 18}, {"CTDA", 22}}},
    {"ConditionWithNumbersOnly", "QUST", Condition(0x00, 0, 14, 8, kOther), {}},
    {"ConditionComparedWithAGlobal", "IDLE", Condition(0x04, kRef, 58, kOther, 10), {{"CTDA", 10}, {"CTDA", 18}}},
    {"ConditionOfUnknownFunction", "INFO", Condition(0x00, 0, 9999, kRef, kRef), {}},
    {"OlderConditionWithoutItsLastWord",
     "INFO",
     Subrecord("CTDT", Bytes{0, 0, 0, 0} + U32(0) + U32(60) + U32(kRef) + U32(kOther)),
     {{"CTDT", 18}, {"CTDT", 22}}},
    {"PackageLocationNamingAReference", "PACK", Subrecord("PLDT", U32(0) + U32(kRef) + U32(500)), {{"PLDT", 10}}},
    {"PackageLocationNamingAnObjectType", "PACK", Subrecord("PLDT", U32(5) + U32(kRef) + U32(500)), {}},
    {"PackageTargetNamingAnObject", "PACK", Subrecord("PTDT", U32(1) + U32(kRef) + U32(1)), {{"PTDT", 10}}},
    {"PackageTargetNamingAnObjectType", "PACK", Subrecord("PTDT", U32(2) + U32(kRef) + U32(1)), {}},
    {"ScriptReferences", "SCPT", Subrecord("SCRV", U32(3)) + Subrecord("SCRO", U32(kRef)), {{"SCRO", 16}}},
    {"ScriptEffectStartsWithItsScript",
     "SPEL",
     Subrecord("EFID", Chars("SEFF")) + Subrecord("SCIT", U32(kRef) + Zeros(12)),
     {{"SCIT", 16}}},
    {"LeveledEntryHoldsItsFormIdAfterTheLevel",
     "LVLI",
     Subrecord("LVLO", U16(1) + U16(0) + U32(kRef) + U16(1) + U16(0)),
     {{"LVLO", 10}}},
    {"UnknownRecordType", "ZZZZ", Subrecord("NAME", U32(kRef)), {}},
    {"RecordTypeWithoutFormIds", "GLOB", Subrecord("FNAM", Bytes{'s'}) + Subrecord("FLTV", U32(kRef)), {}},
    {"WalkEndsWhereASubrecordNoLongerFits",
     "REFR",
     Subrecord("NAME", U32(kRef)) + Chars("XOWN") + U16(40) + U32(kOther),
     {{"NAME", 6}}},
    {"LongSubrecordAfterXXXX",
     "CELL",
     Subrecord("XXXX", U32(8)) + Chars("XCLR") + U16(0) + U32(kRef) + U32(kOther) + Subrecord("XCCM", U32(kRef)),
     {{"XCLR", 16}, {"XCLR", 20}, {"XCCM", 30}}},
};

class RecordSchemaCase : public ::testing::TestWithParam<SchemaCase> {};

// An array yields one find per entry that has room for its FormID: 12 bytes of WLST, in entries of
// 8, give offsets 6 and 14 although the second entry is incomplete. A null entry is left out but
// keeps its place, so XCLR gives 6, 10 and 18. After XXXX the next subrecord's own size of 0 is
// ignored and the 8 from XXXX is used, which puts the XCCM behind it at 24 and its FormID at 30.
TEST_P(RecordSchemaCase, FindsTheFormIdsAtTheirOffsets) {
    const SchemaCase& c = GetParam();
    EXPECT_EQ(FormIdsOf(c.recordType, c.data), c.expected);
}

// The names go to GoogleTest unchanged, so each has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, RecordSchemaCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record type added to or dropped from the table has to change this list too, as the two must
// match exactly.
TEST(RecordSchemaTable, HasOneEntryWithASourceForEveryRecordTypeOfTheGame) {
    // The game's form types, top-level and nested, as its scripting's GetObjectType lists them.
    const std::set<std::string> gameTypes = {
        "ACHR", "ACRE", "ACTI", "ALCH", "AMMO", "ANIO", "APPA", "ARMO", "BOOK", "BSGN", "CELL", "CLAS", "CLMT", "CLOT",
        "CONT", "CREA", "CSTY", "DIAL", "DOOR", "EFSH", "ENCH", "EYES", "FACT", "FLOR", "FURN", "GLOB", "GMST", "GRAS",
        "HAIR", "IDLE", "INFO", "INGR", "KEYM", "LAND", "LIGH", "LSCR", "LTEX", "LVLC", "LVLI", "LVSP", "MGEF", "MISC",
        "NPC_", "PACK", "PGRD", "QUST", "RACE", "REFR", "REGN", "ROAD", "SBSP", "SCPT", "SGST", "SKIL", "SLGM", "SNDG",
        "SOUN", "SPEL", "STAT", "TES4", "TLOD", "TOFT", "TREE", "WATR", "WEAP", "WRLD", "WTHR"};
    // A multiset keeps repeated types, which a plain set would swallow before they could be
    // noticed.
    std::multiset<std::string> tableTypes;
    for (const RecordSchemaEntry& entry : RecordSchemaTable()) {
        tableTypes.insert(entry.recordType.Text());
        EXPECT_FALSE(entry.source.empty()) << entry.recordType.Text();
        for (const FormIdField& field : entry.fields) {
            if (field.layout == FormIdLayout::Array) {
                // A FormID takes 4 bytes, so with a smaller stride neighbouring entries would
                // overlap, and with 0 the position would not move on at all.
                EXPECT_GE(field.stride, 4) << entry.recordType.Text();
            }
        }
    }
    // Comparing as sets makes a failure list the types that are missing or unknown. It cannot see
    // repeats: with BOOK entered twice the sets are still equal, and only the size check that
    // follows fails.
    EXPECT_EQ(std::set<std::string>(tableTypes.begin(), tableTypes.end()), gameTypes);
    EXPECT_EQ(tableTypes.size(), gameTypes.size()) << "a record type listed twice";
}

TEST(GroupLabels, HoldAFormIdForTheChildrenOfWorldsCellsAndTopics) {
    // 1, 6 and 7 are the children of a world, a cell and a topic; 8 to 10 are the groups inside a
    // cell's children, which carry the same label as the group around them.
    const std::set<std::int32_t> withFormId = {1, 6, 7, 8, 9, 10};
    // The range goes one past the known types at both ends, so -1 and 11 must be answered with
    // false, as must 0 and 2 to 5.
    for (std::int32_t type = -1; type <= 11; ++type) {
        EXPECT_EQ(GroupLabelHoldsFormId(type), withFormId.count(type) == 1) << "group type " << type;
    }
}

}  // namespace
