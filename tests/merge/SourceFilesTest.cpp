// The merge writes the record bytes where the loader left them: in one buffer per small file, or
// in a private mapping of a large one. A mapped source written to since it was opened is refused;
// a merge into one of its own sources, which replaces the source by renaming, still works.
#include "BrowserTree.h"
#include "LargeSource.h"
#include "merge/GameReadyMergeToFile.h"
#include "merge/MergedFileWriter.h"
#include "platform/FileContents.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace plugin_builder;

class SourceFilesTest : public ::testing::Test {
protected:
    // Opens the source and drops its group onto the merge list.
    void OpenAndDrop(const Bytes& bytes) {
        WriteFile(source, bytes);
        harness.Open(source);
        TTreeNodes& browser = *form.TreeView1->Items();
        DragAndDrop(harness, browser.TopItem(browser.TopCount() - 1)->GetFirstChild());
    }
    std::string Merge(const std::string& name) {
        harness.platform.Answer(folder / name);
        form.Button1->Click();
        return form.StatusBar1->SimpleText();
    }
    bool SourceIsMapped() const {
        return (*FileContents::Open(source))->IsMapped();
    }

    ScratchFolder folder;
    FormHarness harness;
    TForm1& form = *harness.form;
    const std::string source = folder / "Source.esp";
};

class MergeIntoOwnSource : public SourceFilesTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MergeIntoOwnSource, WritesWhatTheSourceHeldAndKeepsItsBytes) {
    OpenAndDrop(PluginOfSize(GetParam()));
    ASSERT_EQ(Merge("Reference"), "Merge Complete");
    const Bytes reference = ReadFileBytes(folder / "Reference.esp");

    ASSERT_EQ(Merge("Source"), "Merge Complete");  // Source.esp, the file the records were read from
    EXPECT_EQ(ReadFileBytes(source), reference);
    // The opened bytes are still there: merging again gives the same file.
    ASSERT_EQ(Merge("Again"), "Merge Complete");
    EXPECT_EQ(ReadFileBytes(folder / "Again.esp"), reference);
}

INSTANTIATE_TEST_SUITE_P(ReadAndMapped, MergeIntoOwnSource,
                         ::testing::Values(std::size_t{200'000}, FileContents::MappingThreshold + 300'000));

struct SourceChange {
    const char* name;
    std::function<void(const std::string& path, const Bytes& bytes)> change;
};
void PrintTo(const SourceChange& change, std::ostream* out) { *out << change.name; }

void TouchLater(const std::string& path) {
    // Later than the open by more than any file system's clock step.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
}

const SourceChange kSourceChanges[] = {
    {"WrittenInPlace",
     [](const std::string& path, const Bytes& bytes) {
         Bytes changed = bytes;
         changed[bytes.size() / 2] ^= 0xFF;
         std::FILE* file = std::fopen(path.c_str(), "r+b");  // the same file, not a new one
         ASSERT_NE(file, nullptr);
         ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), file), changed.size());
         std::fclose(file);
         TouchLater(path);
     }},
    {"Grown",
     [](const std::string& path, const Bytes&) {
         std::FILE* file = std::fopen(path.c_str(), "ab");
         ASSERT_NE(file, nullptr);
         std::fputs("more", file);
         std::fclose(file);
     }},
    {"CutShort", [](const std::string& path, const Bytes& bytes) { fs::resize_file(path, bytes.size() / 3); }},
    // As a tool that keeps a load order by the files' write times does.
    {"WrittenInPlaceWithItsWriteTimeKept",
     [](const std::string& path, const Bytes& bytes) {
         // Past the clock step of the file's times since it was written.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         const fs::file_time_type written = fs::last_write_time(path);
         Bytes changed = bytes;
         for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i) changed[i] ^= 0x5A;
         std::FILE* file = std::fopen(path.c_str(), "r+b");
         ASSERT_NE(file, nullptr);
         ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), file), changed.size());
         std::fclose(file);
         fs::last_write_time(path, written);
     }},
};

class ChangedSource : public SourceFilesTest, public ::testing::WithParamInterface<SourceChange> {};

TEST_P(ChangedSource, IsRefusedWhenMappedAndIrrelevantWhenRead) {
    const Bytes bytes = PluginOfSize(FileContents::MappingThreshold + 300'000);
    OpenAndDrop(bytes);
    ASSERT_EQ(Merge("Reference"), "Merge Complete");
    const Bytes reference = ReadFileBytes(folder / "Reference.esp");
    const bool mapped = SourceIsMapped();

    GetParam().change(source, bytes);
    WriteFile(folder / "Out.esp", Bytes{1, 2, 3});  // an older file of the output's name
    if (mapped) {
        EXPECT_EQ(Merge("Out"), "Merge failed: " + source + " changed on disk since it was opened; open it again");
        EXPECT_EQ(ReadFileBytes(folder / "Out.esp"), (Bytes{1, 2, 3})) << "nothing written";
    } else {
        // A read source is a copy of the file as it was opened.
        EXPECT_EQ(Merge("Out"), "Merge Complete");
        EXPECT_EQ(ReadFileBytes(folder / "Out.esp"), reference);
    }
    // The game-ready merge takes the whole source from the same bytes, and is refused alike.
    form.GameReadyBox->SetChecked(true);
    const std::string gameReady = Merge("Ready");
    if (mapped) {
        EXPECT_EQ(gameReady, "Merge failed: " + source + " changed on disk since it was opened; open it again");
        EXPECT_FALSE(fs::exists(folder / "Ready.esp"));
    } else {
        EXPECT_EQ(gameReady.rfind("Merge Complete (game-ready: ", 0), 0u) << gameReady;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedSource, ::testing::ValuesIn(kSourceChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The files of a merge that change its source at one moment of the writing: at the first write,
// while bytes of the source are still to be read, or at the first file put in place, once every
// byte has been read.
enum class ChangeMoment { WhileReading, AfterReading };
class ChangingFiles : public OutputFiles {
public:
    ChangingFiles(ChangeMoment moment, std::function<void()> change) : moment_(moment), change_(std::move(change)) {}
    Expected<void, FileError> Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) override {
        if (moment_ == ChangeMoment::WhileReading) Change();
        return OutputFiles::Write(file, bytes, count);
    }
    Expected<void, FileError> Replace(const std::string& from, const std::string& to) override {
        if (moment_ == ChangeMoment::AfterReading) Change();
        return OutputFiles::Replace(from, to);
    }
    bool Changed() const { return changed_; }

private:
    void Change() {
        if (!std::exchange(changed_, true)) change_();
    }
    ChangeMoment moment_;
    std::function<void()> change_;
    bool changed_ = false;
};

using MergeCall = FormOutcome (*)(TForm1&, const std::string&, bool, OutputFiles&);
struct MergeKind {
    const char* name;
    MergeCall merge;
};
void PrintTo(const MergeKind& kind, std::ostream* out) { *out << kind.name; }
const MergeKind kMergeKinds[] = {{"Described", &MergeToFile}, {"GameReady", &GameReadyMergeToFile}};
void PrintTo(ChangeMoment moment, std::ostream* out) {
    *out << (moment == ChangeMoment::WhileReading ? "WhileReading" : "AfterReading");
}

class ChangeDuringMerge
    : public SourceFilesTest,
      public ::testing::WithParamInterface<std::tuple<SourceChange, MergeKind, ChangeMoment>> {};

// Larger than the writer's block, so that the first write comes while the source is still read.
TEST_P(ChangeDuringMerge, WritesWhatTheSourceHeldOrRefusesAndWritesNothing) {
    // Named one by one: a lambda may not take a structured binding in every compiler.
    const SourceChange& change = std::get<0>(GetParam());
    const MergeKind& kind = std::get<1>(GetParam());
    const ChangeMoment moment = std::get<2>(GetParam());
    const Bytes bytes = PluginOfSize(FileContents::MappingThreshold + 300'000);
    OpenAndDrop(bytes);
    OutputFiles plain;
    ASSERT_EQ(kind.merge(form, folder / "Reference.esp", false, plain).kind, FormOutcomeKind::Merged);
    const Bytes reference = ReadFileBytes(folder / "Reference.esp");
    const bool mapped = SourceIsMapped();
    const std::vector<std::string> before = folder.Names();

    ChangingFiles files(moment, [&] { change.change(source, bytes); });
    const FormOutcome outcome = kind.merge(form, folder / "Out.esp", false, files);
    ASSERT_TRUE(files.Changed());
    if (mapped && moment == ChangeMoment::WhileReading) {
        EXPECT_EQ(outcome.message, "Merge failed: " + source + " changed on disk since it was opened; open it again");
        EXPECT_EQ(folder.Names(), before) << "nothing written";
    } else {
        // Read into memory, or every byte read before the change: the file as it was opened.
        EXPECT_EQ(outcome.kind, FormOutcomeKind::Merged) << outcome.message;
        EXPECT_EQ(ReadFileBytes(folder / "Out.esp"), reference);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeDuringMerge,
    ::testing::Combine(::testing::ValuesIn(kSourceChanges), ::testing::ValuesIn(kMergeKinds),
                       ::testing::Values(ChangeMoment::WhileReading, ChangeMoment::AfterReading)),
    [](const auto& info) {
        return std::get<0>(info.param).name + std::string(std::get<1>(info.param).name) +
               ::testing::PrintToString(std::get<2>(info.param));
    });

// A source whose name now stands for another file, as after a merge into it, was not changed: the
// opened file is still there, unchanged, behind the mapping.
TEST_F(SourceFilesTest, SourceReplacedByAnotherFileUnderItsNameStillMerges) {
    OpenAndDrop(PluginOfSize(FileContents::MappingThreshold + 300'000));
    ASSERT_EQ(Merge("Reference"), "Merge Complete");
    const std::string other = folder / "Other.esp";
    WriteFile(other, PluginOfSize(100'000));
    fs::rename(other, source);
    ASSERT_EQ(Merge("Out"), "Merge Complete");
    EXPECT_EQ(ReadFileBytes(folder / "Out.esp"), ReadFileBytes(folder / "Reference.esp"));
}

}  // namespace
