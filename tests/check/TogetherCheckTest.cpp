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
    ASSERT_EQ(files[0].problems + files[1].problems, 0);

    const TogetherCheck together = CheckTogether(files);
    const CheckReport report = ReportTogether(files, together);
    EXPECT_EQ(report.json["formIdCollisions"], json::parse(R"([{"formId":"01000801","files":["a.esp","b.esp"]}])"));
    EXPECT_EQ(report.json["editorIdCollisions"],
              json::parse(R"([{"type":"BOOK","editorId":"Shared","files":["a.esp","b.esp"]}])"));
    EXPECT_EQ(report.json["lostMasters"],
              json::parse(R"([{"master":"Base.esm","namedBy":["a.esp","b.esp"],"records":1}])"));
    EXPECT_EQ(report.json["ownRecordsWithoutMaster"],
              json::parse(R"([{"file":"a.esp","modIndex":1,"records":1},{"file":"b.esp","modIndex":1,"records":3}])"));
    EXPECT_EQ(together.problems, 4);
    EXPECT_EQ(together.warnings, 1);  // the editor ID
    EXPECT_EQ(report.json["problems"], 4);
    EXPECT_EQ(report.json["warnings"], 1);
    EXPECT_EQ(report.json["findings"][4], json::parse(R"({"severity":"warning","at":"/editorIdCollisions/0"})"));
}

TEST(TogetherCheck, FilesWithoutMastersOrSharedIdsHaveNoProblems) {
    const Bytes a = Header(2) + Group("BOOK", RecordWithId("BOOK", 0x801, Edid("BookA")));
    // The same editor ID on a record of another type does not collide.
    const Bytes b = Header(2) + Group("ACTI", RecordWithId("ACTI", 0x802, Edid("BookA")));
    const std::vector<FileCheck> files = Checks({{"a.esp", a}, {"b.esp", b}});
    const TogetherCheck together = CheckTogether(files);
    const CheckReport report = ReportTogether(files, together);
    EXPECT_EQ(together.problems, 0);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].severity, Severity::Fact);
}

TEST(TogetherCheck, MasterThatNoRecordUsesIsAWarning) {
    const Bytes a = Header(2, {"Base.esm"}) + Group("BOOK", RecordWithId("BOOK", 0x01000801, Edid("A")));
    const Bytes b = Header(0);
    const std::vector<FileCheck> files = Checks({{"a.esp", a}, {"b.esp", b}});
    const TogetherCheck together = CheckTogether(files);
    const CheckReport report = ReportTogether(files, together);
    EXPECT_EQ(report.json["lostMasters"][0]["records"], 0);
    EXPECT_EQ(together.problems, 1);  // a.esp's own records only
    EXPECT_EQ(together.warnings, 1);
    EXPECT_EQ(report.json["findings"][1], json::parse(R"({"severity":"warning","at":"/lostMasters/0"})"));
}

}  // namespace
