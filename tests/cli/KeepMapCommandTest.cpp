// `torvex-cli merge --game-ready --keep-map` through the built binary: a merge, one source changed
// (objects added, one removed, one collision more), and a re-merge that keeps the first merge's
// FormIDs: every object of both merges keeps its FormID, new ones get IDs the first did not use,
// and the removed one is reported.
#include "CliRunner.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace plugin_builder;

Bytes Acti(std::uint32_t formId, const char* editorId) { return Record("ACTI", Edid(editorId), 0, formId); }
Bytes Scpt(std::uint32_t formId, const char* editorId) { return Record("SCPT", Edid(editorId), 0, formId); }

// Each object of a map, by its source and FormID there: its FormID in the merged file.
std::map<std::pair<std::string, std::string>, std::string> Objects(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json map = nlohmann::json::parse(text.str());
    std::map<std::pair<std::string, std::string>, std::string> objects;
    for (const nlohmann::json& source : map["sources"]) {
        for (const nlohmann::json& c : source["changed"]) objects[{source["name"], c["from"]}] = c["to"];
        for (const nlohmann::json& u : source["unchanged"]) objects[{source["name"], u["formId"]}] = u["formId"];
    }
    return objects;
}

TEST(KeepMapCommand, ARemergeKeepsEveryFormIdOfTheEarlierMergeAndReportsWhatIsGone) {
    const TempFile a(
        HeaderRecord(Masters({"Oblivion.esm"})) + Group("ACTI", Acti(0x01000900, "A900") + Acti(0x01000902, "A902")),
        "A.esp");
    const TempFile b(HeaderRecord(Masters({"Oblivion.esm"})) + Group("ACTI", Acti(0x01000900, "B900")) +
                         Group("SCPT", Scpt(0x01000950, "BScript")),
                     "B.esp");
    // B updated: its script removed, a new activator of an ID of its own, and one that meets A's.
    const TempFile b2(HeaderRecord(Masters({"Oblivion.esm"})) +
                          Group("ACTI", Acti(0x01000900, "B900") + Acti(0x01000960, "B960") + Acti(0x01000902, "B902")),
                      "B.esp");
    ScratchFolder folder;
    const CliRun first =
        RunCli({"merge", "--game-ready", "--order", "opening", "-o", folder / "First.esp", a.Path(), b.Path()});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const auto before = Objects(folder / "First.esp.merge.json");
    ASSERT_EQ(before.at({"B.esp", "01000900"}), "01000951") << "B's 900 met A's and was renumbered";

    const CliRun again = RunCli({"merge", "--game-ready", "--order", "opening", "--keep-map",
                                 folder / "First.esp.merge.json", "-o", folder / "Second.esp", a.Path(), b2.Path()});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    const auto after = Objects(folder / "Second.esp.merge.json");
    std::size_t kept = 0;
    for (const auto& [object, formId] : after) {
        const auto earlier = before.find(object);
        if (earlier == before.end()) continue;
        EXPECT_EQ(formId, earlier->second) << object.first << " " << object.second;
        ++kept;
    }
    EXPECT_EQ(kept, 3u);  // A's two and B's 900
    // New objects: B's 960 keeps its own ID, which the first merge did not use; B's 902 meets A's
    // and goes above every ID either merge gives.
    EXPECT_EQ(after.at({"B.esp", "01000960"}), "01000960");
    EXPECT_EQ(after.at({"B.esp", "01000902"}), "01000961");
    const std::vector<std::string> lines = again.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "gone: SCPT 01000950 of B.esp, which the earlier merge held"),
              lines.end())
        << again.out;

    // Without the earlier map B's 900 would move.
    const CliRun fresh =
        RunCli({"merge", "--game-ready", "--order", "opening", "-o", folder / "Fresh.esp", a.Path(), b2.Path()});
    ASSERT_EQ(fresh.status, 0);
    EXPECT_NE(Objects(folder / "Fresh.esp.merge.json").at({"B.esp", "01000900"}), "01000951");
}

// The header's next object ID, the last word of its HEDR.
std::uint32_t NextObjectId(const Bytes& file) {
    return file.size() < 38 ? 0 : file[34] | (file[35] << 8) | (file[36] << 16) | (std::uint32_t{file[37]} << 24);
}

TEST(KeepMapCommand, TheNextObjectIdStaysAboveEveryIdTheEarlierMergeUsed) {
    const TempFile a(HeaderRecord(Masters({"Oblivion.esm"})) + Group("ACTI", Acti(0x01000900, "A900")), "A.esp");
    const TempFile b(HeaderRecord(Masters({"Oblivion.esm"})) + Group("SCPT", Scpt(0x01000990, "BScript")), "B.esp");
    ScratchFolder folder;
    ASSERT_EQ(RunCli({"merge", "--game-ready", "-o", folder / "First.esp", a.Path(), b.Path()}).status, 0);
    // B's script, the highest object, is gone: a new object made in the merged file must not take its ID.
    const CliRun again = RunCli({"merge", "--game-ready", "--keep-map", folder / "First.esp.merge.json", "-o",
                                 folder / "Second.esp", a.Path()});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(NextObjectId(ReadFileBytes(folder / "First.esp")), 0x991u);
    EXPECT_EQ(NextObjectId(ReadFileBytes(folder / "Second.esp")), 0x991u);
    const CliRun fresh = RunCli({"merge", "--game-ready", "-o", folder / "Fresh.esp", a.Path()});
    ASSERT_EQ(fresh.status, 0);
    EXPECT_EQ(NextObjectId(ReadFileBytes(folder / "Fresh.esp")), 0x901u);
}

TEST(KeepMapCommand, AMapThatCannotBeReadFailsTheMergeAndWritesNothing) {
    const TempFile a(HeaderRecord(Masters({"Oblivion.esm"})) + Group("ACTI", Acti(0x01000900, "A900")), "A.esp");
    ScratchFolder folder;
    const CliRun run = RunCli(
        {"merge", "--game-ready", "--keep-map", folder / "Missing.merge.json", "-o", folder / "Out.esp", a.Path()});
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.Lines().empty());
    EXPECT_EQ(run.Lines().back().rfind("status: Merge failed: " + folder / "Missing.merge.json" + ": ", 0), 0u)
        << run.out;
    EXPECT_TRUE(folder.Names().empty());

    const CliRun described =
        RunCli({"merge", "--keep-map", folder / "Missing.merge.json", "-o", folder / "Out.esp", a.Path()});
    EXPECT_EQ(described.status, 2);
    EXPECT_NE(described.err.find("give --game-ready too"), std::string::npos) << described.err;
}

}  // namespace
