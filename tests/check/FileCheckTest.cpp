// The check of one file: built files with one problem or warning each (and files that look alike
// but hold none), judged through the report's facts.
#include "CheckBuilders.h"
#include "check/FileCheck.h"
#include "cli/CheckReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
using namespace plugin_builder;
using namespace check_builders;
using nlohmann::json;

// One built file with the findings it must give. make is a plain function pointer, so a row's
// lambda can capture nothing and builds its bytes when the test runs.
struct OneFile {
    const char* name;
    Bytes (*make)();
    int problems;
    int warnings;
    const char* pointer;  // a JSON field that shows the finding
    json value;
};

// Must stay above kFiles: rows there use its size for their expected offsets while the table is
// being initialised, and objects in one source file are initialised from top to bottom.
const Bytes kBook = RecordWithId("BOOK", 0x801, Edid("BookOne"));

// The count given to Header covers groups as well as records but not the header itself: one BOOK
// group with one record makes 2. Expected offsets are sums of the parts before them, where 20 is
// the size of a group's or a record's header.
const OneFile kFiles[] = {
    {"SoundFile", [] { return Header(2) + Group("BOOK", kBook); }, 0, 0, "/structure/sound", true},
    {"RecordPastItsGroupsEnd",
     [] {
         Bytes b = Header(3) + Group("BOOK", kBook + RecordWithId("BOOK", 0x802, Edid("BookTwo")));
         // The group's size field lies 4 bytes after its start. The new size covers the group
         // header, the first book and 10 bytes more, so the second book begins inside the group
         // and ends outside it; the expected offset is where that book begins.
         PutU32(b, Header(3).size() + 4, static_cast<std::uint32_t>(20 + kBook.size() + 10));
         return b;
     },
     1, 0, "/structure/offset", Header(3).size() + 20 + kBook.size()},
    {"WrongHeaderCount", [] { return Header(5) + Group("BOOK", kBook); }, 1, 0, "/header/actualCount", 2},
    {"DuplicatedFormId", [] { return Header(3) + Group("BOOK", kBook + RecordWithId("BOOK", 0x801, Edid("BookTwo"))); },
     1, 0, "/duplicateFormIds/0/formId", "00000801"},
    {"FormIdOnTwoTypes",
     [] { return Header(4) + Group("ACTI", RecordWithId("ACTI", 0x801, {})) + Group("BOOK", kBook); }, 1, 0,
     "/duplicateFormIds/0/offsets/1", Header(4).size() + 20 + 20 + 20},
    {"RepeatedEditorId", [] { return Header(3) + Group("BOOK", kBook + RecordWithId("BOOK", 0x802, Edid("BookOne"))); },
     0, 1, "/duplicateEditorIds/0/editorId", "BookOne"},
    {"EditorIdOnTwoTypes",
     [] { return Header(4) + Group("ACTI", RecordWithId("ACTI", 0x802, Edid("BookOne"))) + Group("BOOK", kBook); }, 0,
     0, "/duplicateEditorIds", json::array()},
    {"EditorIdRepeatedInACompressedRecord",
     [] {
         // The second Guard is readable only after inflating, so the pair is found only if
         // compressed records are opened. The expected offset is the second record's: the header,
         // 20 for the group, then 20 and the editor ID for the first record.
         return Header(3) +
                Group("NPC_", RecordWithId("NPC_", 0x801, Edid("Guard")) +
                                  CompressedRecord("NPC_", 0x802, Edid("Guard") + Subrecord("FULL", Text("G"))));
     },
     0, 1, "/duplicateEditorIds/0/offsets/1", Header(3).size() + 20 + 20 + Edid("Guard").size()},
    {"ModIndexBeyondTheMasters",
     [] { return Header(2, {"Oblivion.esm"}) + Group("BOOK", RecordWithId("BOOK", 0x02000801, Edid("B"))); }, 1, 0,
     "/unresolvedFormIds/0/modIndex", 2},
    {"ModIndexOfTheFileItself",
     [] {
         // With one master, 01 is the file itself and 00 is Oblivion.esm, so neither record is
         // unresolved. The row above uses 02, one past the last valid index.
         return Header(3, {"Oblivion.esm"}) +
                Group("BOOK", RecordWithId("BOOK", 0x01000801, Edid("B")) + RecordWithId("BOOK", 0x801, Edid("C")));
     },
     0, 0, "/unresolvedFormIds", json::array()},
    {"ReferenceToNoMaster",
     [] {
         return Header(2) + Group("BOOK", RecordWithId("BOOK", 0x801, Edid("B") + Subrecord("SCRI", U32(0x05000900))));
     },
     1, 0, "/references/broken/0/problem", "namesNoMaster"},
    {"CompressedRecordThatDoesNotInflate",
     [] {
         // The flag 0x00040000 marks the data as compressed: a size of 40 for the inflated data,
         // then four bytes that do not begin a zlib stream.
         return Header(2) + Group("BOOK", RecordWithId("BOOK", 0x801, U32(40) + Bytes{1, 2, 3, 4}, 0x00040000));
     },
     1, 0, "/references/unreadableRecords", 1},
    {"RepeatedTopLevelGroup", [] { return Header(4) + Group("BOOK", kBook) + Group("BOOK", {}) + Group("ACTI", {}); },
     1, 0, "/repeatedGroups/0/label", "BOOK"},
    {"LaterGamesFile",
     [] {
         // Here the record header takes 24 bytes, 4 + 4 + 16, where Oblivion's takes 20. The data
         // size of 18 is the 6-byte subrecord header and its 12 bytes.
         Bytes b = Chars("TES4") + U32(18) + Zeros(16) + Subrecord("HEDR", Zeros(12));
         return b;
     },
     1, 0, "/format", "later-game"},
};

class OneFileCheck : public ::testing::TestWithParam<OneFile> {};

TEST_P(OneFileCheck, FindsItsOneFinding) {
    const OneFile& c = GetParam();
    const FileCheck check = CheckFileBytes("built.esp", c.make());
    const CheckReport report = ReportFile(check);
    EXPECT_EQ(CountOf(check.findings, Severity::Problem), static_cast<std::size_t>(c.problems)) << report.json.dump(1);
    EXPECT_EQ(CountOf(check.findings, Severity::Warning), static_cast<std::size_t>(c.warnings)) << report.json.dump(1);
    // value gives null when the pointer leads nowhere, so a missing field fails as a plain
    // mismatch with the report printed, and not as an exception.
    EXPECT_EQ(report.json.value(json::json_pointer(c.pointer), json()), c.value) << report.json.dump(1);
    EXPECT_EQ(report.json["problems"], c.problems);
    EXPECT_EQ(report.json["warnings"], c.warnings);
    // Problem lines come first, then warning lines, one for each; the JSON names each finding's
    // severity and points to its data.
    std::vector<std::optional<Severity>> severities;
    for (const ReportLine& line : report.lines) severities.push_back(line.severity);
    // Built in the order the lines must have: the problems, then the warnings, then no severity
    // for the lines that remain, such as those that only describe the file.
    std::vector<std::optional<Severity>> expected(static_cast<std::size_t>(c.problems), Severity::Problem);
    expected.resize(expected.size() + static_cast<std::size_t>(c.warnings), Severity::Warning);
    expected.resize(severities.size(), std::nullopt);
    EXPECT_EQ(severities, expected);
    const json& findings = report.json["findings"];
    ASSERT_EQ(findings.size(), static_cast<std::size_t>(c.problems + c.warnings));
    for (std::size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(findings[i]["severity"], i < static_cast<std::size_t>(c.problems) ? "problem" : "warning");
        // Each finding's "at" is itself a JSON pointer into the same report, so it must resolve
        // there.
        EXPECT_TRUE(report.json.contains(json::json_pointer(findings[i]["at"].get<std::string>()))) << findings[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Built, OneFileCheck, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A group size of 21 leaves one byte after the group's header, too little for a record. The
// header's count of 9 is wrong as well, but after a break the rest cannot be counted, so the break
// must stay the single finding.
TEST(FileCheck, CountMismatchIsNotJudgedAfterABreak) {
    Bytes b = Header(9) + Group("BOOK", kBook);
    PutU32(b, Header(9).size() + 4, 21);
    const FileCheck check = CheckFileBytes("broken.esp", b);
    const CheckReport report = ReportFile(check);
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<BrokenStructure>(check.findings[0]));
    EXPECT_EQ(report.json["structure"]["sound"], false);
}

TEST(FileCheck, LongListsAreCutInTextButWholeInJson) {
    Bytes records;
    // Each FormID is used twice, which gives one problem per pass. Only the first record of a pair
    // has an editor ID, and it is X each time, so the whole loop adds a single warning.
    for (std::uint32_t i = 0; i < kListedInText + 5; ++i) {
        records += RecordWithId("BOOK", 0x800 + i, Edid("X")) + RecordWithId("BOOK", 0x800 + i, {});
    }
    // One for the group and two for each pass; a wrong count would add a problem of its own and
    // upset the totals below.
    const auto count = static_cast<std::uint32_t>(1 + 2 * (kListedInText + 5));
    const FileCheck check = CheckFileBytes("many.esp", Header(count) + Group("BOOK", records));
    const CheckReport report = ReportFile(check);
    EXPECT_EQ(report.json["duplicateFormIds"].size(), kListedInText + 5);
    EXPECT_EQ(CountOf(check.findings, Severity::Problem), kListedInText + 5);
    EXPECT_EQ(CountOf(check.findings, Severity::Warning), 1u);  // the one editor ID
    EXPECT_EQ(report.json["findings"].size(), kListedInText + 5 + 1);
    EXPECT_EQ(report.lines[kListedInText].text, "... and 5 more duplicated FormIDs");
    EXPECT_EQ(report.lines[kListedInText + 1].severity, Severity::Warning);
}

// A master's place is listed as a mod index is, in two hex digits, and past FF in the digits it
// needs, so that no two masters of a file that names more than 255 share a place.
TEST(FileCheck, MastersAreListedByTheirPlaceInHex) {
    Bytes masters;
    // The last place is 256, which is 100 in hex: the first that two digits cannot hold.
    for (int i = 0; i < 257; ++i) {
        const std::string name = "M" + std::to_string(i).append(".esm");
        masters += Subrecord("MAST", Text(name)) + Subrecord("DATA", Zeros(8));
    }
    const CheckReport report = ReportFile(CheckFileBytes("many.esp", plugin_builder::HeaderRecord(masters)));
    const auto line = std::find_if(report.lines.begin(), report.lines.end(),
                                   [](const ReportLine& l) { return l.text.starts_with("masters: "); });
    // Stops here when no such line exists, since the checks below read through the iterator.
    ASSERT_NE(line, report.lines.end());
    EXPECT_TRUE(line->text.starts_with(R"(masters: 00 "M0.esm", 01 "M1.esm", 02 "M2.esm")")) << line->text;
    EXPECT_TRUE(line->text.ends_with(R"(, FE "M254.esm", FF "M255.esm", 100 "M256.esm")")) << line->text;
}

}  // namespace
