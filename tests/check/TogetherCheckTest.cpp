// Several files taken together: what would collide in a merge of them, and which masters a
// merged file loses.
#include "CheckBuilders.h"
#include "check/FileCheck.h"
#include "check/TogetherCheck.h"
#include "cli/CheckReport.h"

#include <gtest/gtest.h>

namespace {
using namespace plugin_builder;
using namespace check_builders;
using nlohmann::json;

std::vector<FileCheck> Checks(const std::vector<std::pair<std::string, Bytes>>& files) {
    std::vector<FileCheck> checks;
    for (const auto& [name, bytes] : files) checks.push_back(CheckFileBytes(name, bytes));
    return checks;
}

TEST(TogetherCheck, FindsCollisionsAndLostMasters) {
    // Both name the same master (spelled in another case); a.esp overrides one of its records.
    const Bytes a = Header(3, {"Base.esm"}) + Group("BOOK", RecordWithId("BOOK", 0x01000801, Edid("Shared")) +
                                                                RecordWithId("BOOK", 0x00000100, Edid("Over")));
    const Bytes b = Header(4, {"base.esm"}) + Group("BOOK", RecordWithId("BOOK", 0x01000801, Edid("Other")) +
                                                                RecordWithId("BOOK", 0x01000802, Edid("Shared")) +
                                                                RecordWithId("BOOK", 0x01000803, Edid("Over2")));
    const std::vector<FileCheck> files = Checks({{"a.esp", a}, {"b.esp", b}});
    ASSERT_TRUE(files[0].findings.empty() && files[1].findings.empty());

    const std::vector<Finding> together = CheckTogether(files);
    const CheckReport report = ReportTogether(files, together);
    EXPECT_EQ(report.json["formIdCollisions"], json::parse(R"([{"formId":"01000801","files":["a.esp","b.esp"]}])"));
    EXPECT_EQ(report.json["editorIdCollisions"],
              json::parse(R"([{"type":"BOOK","editorId":"Shared","files":["a.esp","b.esp"]}])"));
    EXPECT_EQ(report.json["lostMasters"],
              json::parse(R"([{"master":"Base.esm","namedBy":["a.esp","b.esp"],"records":1}])"));
    EXPECT_EQ(report.json["ownRecordsWithoutMaster"],
              json::parse(R"([{"file":"a.esp","modIndex":1,"records":1},{"file":"b.esp","modIndex":1,"records":3}])"));
    EXPECT_EQ(CountOf(together, Severity::Problem), 4u);
    EXPECT_EQ(CountOf(together, Severity::Warning), 1u);  // the editor ID
    EXPECT_EQ(report.json["problems"], 4);
    EXPECT_EQ(report.json["warnings"], 1);
    EXPECT_EQ(report.json["findings"][4], json::parse(R"({"severity":"warning","at":"/editorIdCollisions/0"})"));
}

// The game finds a master by its name without regard to case over Windows-1252, so two
// spellings it takes for one file are one lost master, and two it does not are two.
TEST(TogetherCheck, MasterNamesAreOneMasterWhereTheGameFindsOneFile) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t lost;
    };
    const Case cases[] = {
        {"Base.esm", "BASE.ESM", 1},
        {"\xC4rger.esm", "\xE4rger.esm", 1},  // A and a with diaeresis
        {"\x8A" "a.esm", "\x9A" "a.esm", 1},  // S and s with caron, below 0xA0
        {"\xDF.esm", "ss.esm", 2},            // sharp s is a letter of its own
        {"\xD7.esm", "\xF7.esm", 2},          // the multiplication and division signs are no pair
    };
    for (const Case& c : cases) {
        const Bytes a = Header(2, {c.a}) + Group("BOOK", RecordWithId("BOOK", 0x00000801, Edid("A")));
        const Bytes b = Header(2, {c.b}) + Group("BOOK", RecordWithId("BOOK", 0x00000802, Edid("B")));
        const std::vector<FileCheck> files = Checks({{"a.esp", a}, {"b.esp", b}});
        const std::vector<Finding> together = CheckTogether(files);
        const std::vector<const LostMaster*> lost = FindingsOf<LostMaster>(together);
        ASSERT_EQ(lost.size(), c.lost) << c.a << " and " << c.b;
        if (c.lost == 1) {
            EXPECT_EQ(lost[0]->name, c.a) << "the spelling first met";
        }
    }
}

TEST(TogetherCheck, FilesWithoutMastersOrSharedIdsHaveNoProblems) {
    const Bytes a = Header(2) + Group("BOOK", RecordWithId("BOOK", 0x801, Edid("BookA")));
    // The same editor ID on a record of another type does not collide.
    const Bytes b = Header(2) + Group("ACTI", RecordWithId("ACTI", 0x802, Edid("BookA")));
    const std::vector<FileCheck> files = Checks({{"a.esp", a}, {"b.esp", b}});
    const std::vector<Finding> together = CheckTogether(files);
    const CheckReport report = ReportTogether(files, together);
    EXPECT_TRUE(together.empty());
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0].severity, std::nullopt);
}

TEST(TogetherCheck, MasterThatNoRecordUsesIsAWarning) {
    const Bytes a = Header(2, {"Base.esm"}) + Group("BOOK", RecordWithId("BOOK", 0x01000801, Edid("A")));
    const Bytes b = Header(0);
    const std::vector<FileCheck> files = Checks({{"a.esp", a}, {"b.esp", b}});
    const std::vector<Finding> together = CheckTogether(files);
    const CheckReport report = ReportTogether(files, together);
    EXPECT_EQ(report.json["lostMasters"][0]["records"], 0);
    EXPECT_EQ(CountOf(together, Severity::Problem), 1u);  // a.esp's own records only
    EXPECT_EQ(FindingsOf<UnusedMaster>(together).size(), 1u);
    EXPECT_EQ(report.json["findings"][1], json::parse(R"({"severity":"warning","at":"/lostMasters/0"})"));
}

}  // namespace
