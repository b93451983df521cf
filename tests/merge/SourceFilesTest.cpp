// The merge writes the record bytes where the loader left them: in one buffer per small file, or
// in a private mapping of a large one. A mapped source written to since it was opened is refused;
// a merge into one of its own sources, which replaces the source by renaming, still works.
#include "BrowserTree.h"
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

namespace {
namespace fs = std::filesystem;
using namespace plugin_builder;

// A plugin of about `bytes` bytes: a BOOK group of records with distinct data, out of order.
Bytes PluginOfSize(std::size_t bytes) {
    Bytes books;
    for (int i = 0; books.size() < bytes; ++i) {
        Bytes data(60000);
        for (std::size_t b = 0; b < data.size(); ++b)
            data[b] = static_cast<std::uint8_t>(b * 7 + static_cast<std::size_t>(i));
        books += Record("BOOK", Edid("Book" + std::to_string((i * 7) % 23)) + Subrecord("DATA", data));
    }
    return HeaderRecord() + Group("BOOK", books);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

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
        std::string error;
        return FileContents::Open(source, error)->IsMapped();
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
