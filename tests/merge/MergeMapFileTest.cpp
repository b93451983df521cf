// The merge map beside a game-ready merge: what it holds for each source, that --no-map and the
// described merge write none, and that a failure to write either file leaves neither, keeping what
// was there before (the map is taken away when the file cannot be put in place).
#include "BrowserTree.h"
#include "formids/MergeMapJson.h"
#include "merge/GameReadyMergeToFile.h"
#include "messages/ErrorText.h"
#include "platform/SystemFile.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>

namespace {

using namespace plugin_builder;

// Both override Oblivion.esm's 00001234; both define an own object 01000900, which collides.
Bytes Source(std::uint32_t price) {
    return HeaderRecord(Masters({"Oblivion.esm"})) +
           Group("INGR", Record("INGR", Edid("Frond") + Subrecord("DATA", U32(price)), 0, 0x00001234) +
                             Record("INGR", Edid("Own") + Subrecord("DATA", U32(price)), 0, 0x01000900));
}

std::string TextOf(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

struct MergeMapFileTest : testing::Test {
    void SetUp() override {
        for (const TempFile* file : {&a, &b}) harness.Open(file->Path());
        const TTreeNodes& browser = *form.TreeView1->Items();
        for (int f = 0; f < 2; ++f) DragAndDrop(harness, browser.TopItem(f)->GetFirstChild());
    }
    std::string Merge(bool gameReady, const std::string& name, bool map = true) {
        return harness.driver.Merge(false, folder / name, gameReady, map).message;
    }
    const TempFile a{Source(10), "A.esp"};
    const TempFile b{Source(99), "B.esp"};
    FormHarness harness;
    TForm1& form = *harness.form;
    ScratchFolder folder;
};

TEST_F(MergeMapFileTest, HoldsEveryCarriedRecordAndEveryDroppedOverrideBySource) {
    ASSERT_EQ(Merge(true, "Merged"), "Merge Complete (game-ready: 2 records unchanged, 1 remapped, 1 objects "
                                     "renumbered, 1 overridden records dropped)");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Merged.esp", "Merged.esp.merge.json"}));
    std::string error;
    const std::optional<MergeMap> map = ParseMergeMap(TextOf(folder / "Merged.esp.merge.json"), error);
    ASSERT_TRUE(map) << error;
    MergeMap expected;
    expected.output = "Merged.esp";
    expected.masters = {"Oblivion.esm"};
    expected.order = MergeOrder::Game;  // A.esp, made first, is the older
    expected.sources = {
        {"A.esp", {"Oblivion.esm"}, {}, {{"INGR", 0x01000900}}, {{"INGR", 0x00001234, "B.esp"}}},
        {"B.esp", {"Oblivion.esm"}, {{"INGR", 0x01000900, 0x01000901}}, {{"INGR", 0x00001234}}, {}},
    };
    EXPECT_EQ(*map, expected) << TextOf(folder / "Merged.esp.merge.json");
}

TEST_F(MergeMapFileTest, NoMapWhenItIsNotWantedNorForTheDescribedMerge) {
    ASSERT_EQ(Merge(true, "Ready", false).rfind("Merge Complete (game-ready", 0), 0u);
    ASSERT_EQ(Merge(false, "Plain"), "Merge Complete");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Plain.esp", "Ready.esp"}));
}

// The system's files, failing for one of the two files a game-ready merge writes.
class FaultyFiles : public OutputFiles {
public:
    enum Fault { WriteFails, CloseFails, ReplaceFails };
    FaultyFiles(Fault fault, std::string failing) : fault_(fault), failing_(std::move(failing)) {}

    Expected<std::FILE*, FileError> CreateNew(const std::string& path) override {
        Expected<std::FILE*, FileError> file = OutputFiles::CreateNew(path);
        if (file) faulty_[*file] = Fails(path);
        return file;
    }
    Expected<void, FileError> Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) override {
        if (fault_ == WriteFails && faulty_[file]) return Unexpected(SystemError(ENOSPC));
        return OutputFiles::Write(file, bytes, count);
    }
    Expected<void, FileError> Close(std::FILE* file) override {
        Expected<void, FileError> closed = OutputFiles::Close(file);
        if (fault_ == CloseFails && faulty_[file]) return Unexpected(SystemError(EIO));
        return closed;
    }
    Expected<void, FileError> Replace(const std::string& from, const std::string& to) override {
        if (fault_ == ReplaceFails && Fails(from)) return Unexpected(SystemError(EXDEV));
        return OutputFiles::Replace(from, to);
    }

private:
    // The temporary file of the failing target is its name, a dot, eight digits and ".torvex-part".
    bool Fails(const std::string& path) const {
        return path.rfind(failing_ + ".", 0) == 0 && path.size() == failing_.size() + 21;
    }
    Fault fault_;
    std::string failing_;
    std::map<std::FILE*, bool> faulty_;
};

struct FaultCase {
    const char* name;
    FaultyFiles::Fault fault;
    bool inTheMap;  // else in the merged file
    int reason;
    bool olderMapKept;
};
const FaultCase FaultCases[] = {
    {"MapWriteFails", FaultyFiles::WriteFails, true, ENOSPC, true},
    {"MapCloseFails", FaultyFiles::CloseFails, true, EIO, true},
    {"MapReplaceFails", FaultyFiles::ReplaceFails, true, EXDEV, true},
    {"FileWriteFails", FaultyFiles::WriteFails, false, ENOSPC, true},
    {"FileCloseFails", FaultyFiles::CloseFails, false, EIO, true},
    // The new map is in place by then: it is removed rather than left beside the older file.
    {"FileReplaceFails", FaultyFiles::ReplaceFails, false, EXDEV, false},
};
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class MergeMapFault : public MergeMapFileTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(MergeMapFault, FailsTheMergeAndLeavesNeitherNewFile) {
    const FaultCase& fault = GetParam();
    const std::string target = folder / "Merged.esp";
    const std::string mapPath = target + ".merge.json";
    std::ofstream(target, std::ios::binary) << "older file";
    std::ofstream(mapPath, std::ios::binary) << "older map";
    FaultyFiles files(fault.fault, fault.inTheMap ? mapPath : target);

    const FormOutcome outcome = GameReadyMergeToFile(form, target, false, files);
    EXPECT_EQ(outcome.kind, FormOutcomeKind::NotMerged);
    EXPECT_NE(outcome.message.find(ErrorText(SystemError(fault.reason))), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find(fault.inTheMap ? mapPath : target), std::string::npos) << outcome.message;
    EXPECT_FALSE(form.GameReadyResult);
    EXPECT_EQ(TextOf(target), "older file");
    if (fault.olderMapKept) {
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Merged.esp", "Merged.esp.merge.json"}));
        EXPECT_EQ(TextOf(mapPath), "older map");
    } else {
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Merged.esp"});
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, MergeMapFault, testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
