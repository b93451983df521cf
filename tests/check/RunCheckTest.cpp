// The command as a user meets it: exit status, the text and JSON forms, and a real merge made by
// the main window's handlers, checked afterwards.
#include "CheckBuilders.h"
#include "cli/Commands.h"
#include "support/FormHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace {
using namespace plugin_builder;
using namespace check_builders;
using nlohmann::json;

struct Outcome {
    int status;
    std::string output;
    std::vector<std::string> lines;
};

Outcome Check(const std::vector<std::string>& files, bool asJson = false, bool strict = false) {
    std::ostringstream out;
    Outcome run{RunCheck({files, asJson, strict}, out, out), out.str(), {}};
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

TEST(RunCheck, ExitStatusAndLastLine) {
    const Outcome sound = Check({TestData("oblivion/WaterDragonScaleEdit.esp")});
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.lines.front(), TestData("oblivion/WaterDragonScaleEdit.esp"));
    EXPECT_EQ(sound.lines.back(), "no problems found");

    const Outcome damaged = Check({TestData("foreign/OblivionOnline-damaged.esp")});
    EXPECT_EQ(damaged.status, 1);
    ASSERT_GE(damaged.lines.size(), 2u);
    EXPECT_EQ(damaged.lines[1].rfind("  problem: structure: broken at byte 3488: ", 0), 0u) << damaged.lines[1];
    EXPECT_EQ(damaged.lines.back(), "1 problem found");

    const Outcome missing = Check({"/nonexistent/file.esp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("problem: Cannot open /nonexistent/file.esp: "), std::string::npos);

    EXPECT_EQ(Check({}).status, 2);
}

TEST(RunCheck, SeveralFilesGetABlockTogetherAndOneTotal) {
    const Outcome run = Check({TestData("oblivion/OOArena.esp"), TestData("oblivion/OblivionOnline.esp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "the 2 files together"), run.lines.end());
    const std::size_t problems = std::count_if(run.lines.begin(), run.lines.end(), [](const std::string& l) {
        return l.rfind("  problem: ", 0) == 0 && l.find("... and ") == std::string::npos;
    });
    const Outcome asJson = Check({TestData("oblivion/OOArena.esp"), TestData("oblivion/OblivionOnline.esp")}, true);
    ASSERT_EQ(asJson.lines.size(), 3u);
    const json total = json::parse(asJson.lines[2]);
    EXPECT_EQ(run.lines.back(), std::to_string(total["totalProblems"].get<int>()) + " problems found, " +
                                    std::to_string(total["totalWarnings"].get<int>()) + " warnings");
    EXPECT_LE(problems, total["totalProblems"].get<std::size_t>());
    EXPECT_EQ(json::parse(asJson.lines[0])["file"], TestData("oblivion/OOArena.esp"));
    EXPECT_GT(total["formIdCollisions"].size(), 0u);
}

// Warnings (here a repeated editor ID) are reported and counted, but fail the check only with
// --strict; a problem fails it either way.
TEST(RunCheck, WarningsFailOnlyWhenStrict) {
    const Bytes edid = Edid("Twice");
    const TempFile warned(Header(3) + Group("BOOK", RecordWithId("BOOK", 0x801, edid) + RecordWithId("BOOK", 0x802, edid)));
    const Outcome text = Check({warned.Path()});
    EXPECT_EQ(text.status, 0);
    ASSERT_GE(text.lines.size(), 2u);
    EXPECT_EQ(text.lines[1].rfind("  warning: editor ID \"Twice\" is on 2 BOOK records", 0), 0u) << text.output;
    EXPECT_EQ(text.lines.back(), "no problems found, 1 warning");
    EXPECT_EQ(Check({warned.Path()}, false, true).status, 1);

    const Outcome asJson = Check({warned.Path()}, true, true);
    EXPECT_EQ(asJson.status, 1);
    ASSERT_EQ(asJson.lines.size(), 2u);
    const json file = json::parse(asJson.lines[0]);
    EXPECT_EQ(file["findings"], json::parse(R"([{"severity":"warning","at":"/duplicateEditorIds/0"}])"));
    EXPECT_EQ(json::parse(asJson.lines[1])["totalWarnings"], 1);
    EXPECT_EQ(json::parse(asJson.lines[1])["totalProblems"], 0);

    const TempFile broken(Header(1) + Chars("GRUP") + U32(4), "broken.esp");
    const Outcome both = Check({warned.Path(), broken.Path()});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.lines.back(), "1 problem found, 1 warning");
}

// The place where a structure breaks names what it found as the file holds it: the text form
// escapes a control byte, JSON carries the character itself.
TEST(RunCheck, BreakTextIsEscapedInTextOnly) {
    const TempFile file(Header(1) + Chars("\x1B[2J") + Zeros(16));
    const Outcome text = Check({file.Path()});
    EXPECT_NE(text.output.find("expected a record or group header, found \"\\x1B[2J\"\n"),
              std::string::npos)
        << text.output;
    const Outcome asJson = Check({file.Path()}, true);
    EXPECT_EQ(json::parse(asJson.lines[0])["structure"]["expected"],
              "expected a record or group header, found \"\x1B[2J\"");
}

// A path that is not UTF-8 is taken as Windows-1252, as tree --json takes it, rather than replaced.
// (Windows gives the program its arguments in UTF-8 only.)
#ifndef _WIN32
TEST(RunCheck, JsonShowsAPathAsTreeDoes) {
    const std::vector<std::string> paths = {"/nonexistent/Caf\xE9.esp", "/nonexistent/B\xC3\xBC" "cher.esp"};
    const std::vector<std::string> shown = {"/nonexistent/Caf\u00E9.esp", "/nonexistent/B\u00FC" "cher.esp"};
    const Outcome run = Check(paths, true);
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    EXPECT_EQ(json::parse(run.lines[0])["file"], shown[0]);
    EXPECT_EQ(json::parse(run.lines[1])["file"], shown[1]);
    EXPECT_EQ(json::parse(run.lines[2])["together"], json(shown));
}
#endif

TEST(RunCheck, FileTextIsDecodedAndControlBytesAreShownEscaped) {
    const Bytes name = Bytes{'C', 0xE9, 0x01};  // "Cé" and a control byte, in Windows-1252
    const Bytes edid = Subrecord("EDID", name + Bytes{0});
    TempFile file(Header(3) + Group("BOOK", RecordWithId("BOOK", 0x801, edid) + RecordWithId("BOOK", 0x802, edid)));
    const Outcome text = Check({file.Path()});
    EXPECT_NE(text.output.find("editor ID \"C\xC3\xA9\\x01\" is on 2 BOOK records"), std::string::npos) << text.output;
    const Outcome asJson = Check({file.Path()}, true);
    EXPECT_EQ(json::parse(asJson.lines[0])["duplicateEditorIds"][0]["editorId"], "C\xC3\xA9\x01");
}

// Two plugins that both depend on one master, merged by the window's own handlers: the merged
// file names no master, so their own records (mod index 01) point nowhere.
TEST(RunCheck, MergedFileOfTwoDependentPluginsHasUnresolvableFormIds) {
    const TempFile first(Header(3, {"Base.esm"}) + Group("BOOK", RecordWithId("BOOK", 0x01000801, Edid("BookA")) +
                                                                     RecordWithId("BOOK", 0x00000100, Edid("Over"))),
                         "first.esp");
    const TempFile second(Header(2, {"Base.esm"}) + Group("ACTI", RecordWithId("ACTI", 0x01000900, Edid("ActB"))),
                          "second.esp");
    FormHarness harness;
    TForm1& form = *harness.form;
    for (const TempFile* source : {&first, &second}) {
        harness.Open(source->Path());
        const TTreeNodes& browser = *form.TreeView1->Items();
        TTreeNode* root = browser.TopItem(browser.TopCount() - 1);
        for (TTreeNode* group = root->GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
            form.TreeView1->SetSelected(group);
            form.TreeView2DragDrop(form.TreeView2, form.TreeView1, 40, 40);
        }
    }
    form.FT_PluginButton->SetChecked(true);
    const std::string mergedName = first.Folder() + "/merged";
    harness.platform.Answer(mergedName);
    form.Button1->Click();
    ASSERT_EQ(form.StatusBar1->SimpleText(), "Merge Complete");

    const Outcome merged = Check({mergedName + ".esp"}, true);
    EXPECT_EQ(merged.status, 1);
    const json report = json::parse(merged.lines[0]);
    EXPECT_EQ(report["structure"]["sound"], true);
    EXPECT_EQ(report["header"]["masters"], json::array());
    // The merge list sorts ACTI first: its record follows the 98-byte header and a group header.
    EXPECT_EQ(report["unresolvedFormIds"], json::parse(R"([{"modIndex":1,"records":2,
        "first":{"formId":"01000900","type":"ACTI","offset":118}}])"));

    // Checked before merging, the two sources say the same: the master is lost.
    const Outcome sources = Check({first.Path(), second.Path()}, true);
    const json together = json::parse(sources.lines.back());
    EXPECT_EQ(together["lostMasters"][0]["records"], 1);
    EXPECT_EQ(together["ownRecordsWithoutMaster"].size(), 2u);
}

// A compressed record that declares 4 GB, with 4 MB after it (as much as deflate could expand to
// that): a problem of its own, in both forms, found without inflating anything.
TEST(RunCheck, CompressedRecordThatDeclaresTooMuchIsAProblem) {
    const TempFile lying(Header(0) + Group("NPC_", RecordWithId("NPC_", 0x801, U32(0xFFFFFFF0) + Zeros(std::size_t{4} << 20),
                                                                0x00040000)));
    const Outcome text = Check({lying.Path()});
    EXPECT_EQ(text.status, 1);
    const std::string line = "  problem: compressed records too large to inflate: 1, the first NPC_ 00000801 at byte " +
                             std::to_string(Header(0).size() + 20) + " declares 4294967280 bytes, more than any record holds";
    EXPECT_NE(std::find(text.lines.begin(), text.lines.end(), line), text.lines.end()) << text.output;

    const json report = json::parse(Check({lying.Path()}, true).lines[0]);
    EXPECT_EQ(report["oversizedRecords"]["records"], 1);
    EXPECT_EQ(report["oversizedRecords"]["declared"], 0xFFFFFFF0u);
}

// Another program cuts the file, or rewrites a part of it, at a moment drawn at random while it is
// checked: the report is the one of the file as it was, or as it is after the change (when the
// change came first), or says that the file changed; a bounded number of tries each.
TEST(RunCheck, FileChangedWhileCheckedIsReportedAsItWasOrAsChanged) {
    Bytes books;
    for (std::uint32_t i = 0; books.size() < (std::size_t{4} << 20); ++i)
        books += RecordWithId("BOOK", 0x800 + i, Edid("Book" + std::to_string(i)) + Subrecord("DATA", Zeros(60000)));
    const Bytes file = Header(0) + Group("BOOK", books);
    const TempFile plugin(file);
    const auto restore = [&] {
        std::FILE* out = std::fopen(plugin.Path().c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    };
    const std::string changedLine = "  problem: Cannot open " + plugin.Path() + ": changed on disk while it was read";
    const std::function<void()> changes[] = {
        [&] { std::filesystem::resize_file(plugin.Path(), file.size() / 3); },
        [&] {
            std::FILE* out = std::fopen(plugin.Path().c_str(), "r+b");
            std::fseek(out, static_cast<long>(file.size() / 2), SEEK_SET);
            std::fwrite(file.data(), 1, file.size() / 4, out);
            std::fclose(out);
        },
    };
    std::mt19937 random(20261219);
    int asItWas = 0;
    int asChanged = 0;
    int refused = 0;
    for (const auto& change : changes) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome before = Check({plugin.Path()});
        const auto checkTime = std::chrono::steady_clock::now() - start;
        change();
        const Outcome after = Check({plugin.Path()});
        for (int attempt = 0; attempt < 10; ++attempt) {
            restore();
            const auto delay = std::chrono::steady_clock::duration(
                std::uniform_int_distribution<std::chrono::steady_clock::rep>(0, checkTime.count() * 3 / 2)(random));
            std::thread other([&] {
                std::this_thread::sleep_for(delay);
                change();
            });
            const Outcome run = Check({plugin.Path()});
            other.join();
            if (run.output == before.output) {
                ++asItWas;
            } else if (run.output == after.output) {
                ++asChanged;
            } else {
                ++refused;
                EXPECT_EQ(run.status, 1);
                ASSERT_GE(run.lines.size(), 2u);
                EXPECT_EQ(run.lines[1], changedLine) << run.output;
            }
        }
        restore();
    }
    std::printf("check of a changed file: %d reported as it was, %d as it is after, %d refused\n", asItWas,
                asChanged, refused);
}

}  // namespace
