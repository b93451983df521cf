// "Copy voice files..." in the report window of a game-ready merge: a file chosen in the game's
// Data folder names the folder; the voice files of the merge's dialogue are put in place there,
// the report tells what came of it, and the merge map lists them.
#include "app/MergeReport.h"
#include "formids/MergeMapJson.h"
#include "platform/SystemFile.h"
#include "support/BsaBuilder.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace plugin_builder;
using bsa_builder::Contents;
using bsa_builder::WriteBytes;

// Merges one small plugin through the form, presses the copy button in the report window, and
// checks the copied file, the report's text and the merge map on disk. Each test calls Merged()
// first, which lays out the Data folder, runs the merge and returns the report window. The
// dialog's answer is queued before the click that asks for it.
struct ReportVoiceFilesTest : testing::Test {
    ScratchFolder folder;
    std::string data = folder / "Data";
    std::string source = data + "/A.esp";
    std::string copied = data + "/Sound/Voice/Merged.esp/Imperial/M/Q_T_00000901_1.mp3";
    FormHarness harness;
    TForm1& form = *harness.form;

    TMergeReportForm& Merged(bool withMap = true) {
        // With one master, the top byte 01 in a form ID means the plugin itself. The INFO record
        // 0x01000901 therefore belongs to A.esp, and the voice file's name carries the same ID
        // with that byte as 00.
        WriteBytes(source, HeaderRecord(Masters({"Oblivion.esm"})) +
                               Group("DIAL", Record("DIAL", Edid("Topic"), 0, 0x01000900) +
                                                 NestedGroup(0x01000900, 7, Record("INFO", {}, 0, 0x01000901))));
        WriteBytes(data + "/Sound/Voice/A.esp/Imperial/M/Q_T_00000901_1.mp3", Contents("mp3"));
        harness.Open(source);
        harness.driver.Drop(form.TreeView1->Items()->TopItem(0)->Item(0));
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns a reference.
        EXPECT_EQ(harness.driver.Merge(false, data + "/Merged", true, withMap).kind, FormOutcomeKind::Merged);
        EXPECT_NE(form.MergeReportForm, nullptr);
        return *form.MergeReportForm;
    }
};

TEST_F(ReportVoiceFilesTest, PutsTheFilesInTheChosenFilesFolderAndSaysSo) {
    TMergeReportForm& report = Merged();
    // Kept from before the click, because the copy adds its lines below the report and must leave
    // the earlier ones as they were.
    const std::vector<std::string> before = report.ReportText->Lines();
    harness.platform.Answer(source);
    report.Button("CopyVoiceFilesButton")->Click();
    EXPECT_FALSE(harness.platform.Asked().back().Save);
    EXPECT_EQ(ReadFileBytes(copied), Bytes({'m', 'p', '3'}));
    EXPECT_EQ(report.SaveResult->Lines(), std::vector<std::string>{"Voice files: 1 copied"});
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {"", "Voice files from " + PathToUtf8(PathFromUtf8(data)) + ":",
                                     "  voice files: 1 copied, 0 already there, 0 left (other bytes are there)"});
    EXPECT_EQ(report.ReportText->Lines(), expected);
    // Read only after the click: the entry with the status Copied can be in the map only if the
    // copy updated the file that the merge had written.
    const Bytes text = ReadFileBytes(data + "/Merged.esp.merge.json");
    std::string error;
    const std::optional<MergeMap> map = ParseMergeMap(std::string(text.begin(), text.end()), error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->sources.size(), 1u);
    EXPECT_EQ(map->sources[0].voiceFiles,
              (std::vector<MergeMap::VoiceFile>{{"Sound/Voice/A.esp/Imperial/M/Q_T_00000901_1.mp3",
                                                 "Sound/Voice/Merged.esp/Imperial/M/Q_T_00000901_1.mp3",
                                                 MergeMap::VoiceFileStatus::Copied}}));

    // Again: the file is there already.
    harness.platform.Answer(source);
    report.Button("CopyVoiceFilesButton")->Click();
    EXPECT_EQ(report.SaveResult->Lines(), std::vector<std::string>{"Voice files: 0 copied, 1 there"});
}

TEST_F(ReportVoiceFilesTest, WithoutAMergeMapTheButtonIsOff) {
    TMergeReportForm& report = Merged(false);
    EXPECT_FALSE(report.Button("CopyVoiceFilesButton")->Enabled());
    // The other button stays on, so it is the lack of a map that turns copying off and not the
    // state of the whole window.
    EXPECT_TRUE(report.Button("SaveReportButton")->Enabled());
}

TEST_F(ReportVoiceFilesTest, ACancelledChoiceCopiesNothing) {
    TMergeReportForm& report = Merged();
    const std::vector<std::string> before = report.ReportText->Lines();
    harness.platform.Answer(std::nullopt);
    report.Button("CopyVoiceFilesButton")->Click();
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(copied)));
    EXPECT_EQ(report.ReportText->Lines(), before);
    // A cancelled choice is not reported as a result, not even as "0 copied".
    EXPECT_TRUE(report.SaveResult->Lines().empty());
}

}  // namespace
