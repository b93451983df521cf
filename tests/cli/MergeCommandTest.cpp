// `torvex-cli merge` through the built binary: real plugins merged with and without drops, as
// plugin and master, with and without the extension; the file written is checked from its own
// bytes and re-read with `tree`.
#include "CliRunner.h"
#include "PluginLayout.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

using plugin_builder::Bytes;
using plugin_builder::ReadFileBytes;

const std::string kMergeComplete = "Merge Complete";

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Label(const std::string& groupText) { return groupText.substr(0, groupText.find("-Group")); }

// Bytes held as std::string, to be searched and compared.
std::string ReadBytes(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

struct MergeCase {
    std::string name;
    std::vector<std::string> files;  // under the test data folder
    std::vector<std::string> drops;  // N:GROUP
    bool master;
    std::string output;       // as given to -o
    std::string writtenName;  // the file that must appear
    bool json;
};

// The merge list's group entries with the record entries under each.
struct PrintedGroup {
    std::string text;
    std::vector<ShownNode> records;
};

std::vector<PrintedGroup> Groups(const std::vector<ShownNode>& nodes, int groupLevel) {
    std::vector<PrintedGroup> groups;
    for (const ShownNode& node : nodes) {
        if (node.level == groupLevel)
            groups.push_back({node.text, {}});
        else if (node.level == groupLevel + 1 && !groups.empty())
            groups.back().records.push_back(node);
    }
    return groups;
}

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class MergeOfRealPlugins : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeOfRealPlugins, WritesTheGatheredGroupsWithTheRecordsBytes) {
    const MergeCase& c = GetParam();
    ScratchFolder folder;
    std::vector<std::string> arguments{"merge", "-o", folder / c.output};
    if (c.json) arguments.push_back("--json");
    if (c.master) arguments.push_back("--master");
    for (const std::string& drop : c.drops) arguments.insert(arguments.end(), {"--drop", drop});
    std::vector<std::string> paths;
    for (const std::string& file : c.files) paths.push_back(TestData(file));
    arguments.insert(arguments.end(), paths.begin(), paths.end());

    const CliRun run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Listing printed = run.Parse(c.json);
    ASSERT_TRUE(printed.wellFormed) << run.out;
    EXPECT_EQ(printed.status, kMergeComplete);
    ASSERT_EQ(folder.Names(), std::vector<std::string>{c.writtenName});
    const std::string merged = ReadBytes(folder / c.writtenName);

    // Which source groups went in: all of them, or those the drops name.
    std::vector<std::string> sources;
    std::vector<PluginLayout> layouts;
    for (const std::string& path : paths) {
        sources.push_back(ReadBytes(path));
        layouts.push_back(ReadLayout(ReadFileBytes(path)));
    }
    std::set<std::pair<std::size_t, std::string>> dropped;
    for (std::size_t f = 0; f < layouts.size() && c.drops.empty(); ++f)
        for (const LayoutGroup& group : layouts[f].groups) dropped.insert({f, group.label});
    for (const std::string& drop : c.drops)
        dropped.insert({std::stoul(drop.substr(0, drop.find(':'))) - 1, Label(drop.substr(drop.find(':') + 1))});

    // The merge list as it stood when "Merge" was pressed: one entry per type, sorted, before the
    // writer attached its group headers.
    const std::vector<PrintedGroup> list = Groups(printed.nodes, 0);
    std::set<std::string> labels;
    for (const auto& [file, label] : dropped) labels.insert(label);
    std::vector<std::string> expectedEntries;
    for (const std::string& label : labels) expectedEntries.push_back(label + "-Group");
    std::sort(expectedEntries.begin(), expectedEntries.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    std::vector<std::string> entries;
    for (const PrintedGroup& group : list) entries.push_back(group.text);
    EXPECT_EQ(entries, expectedEntries);
    for (const ShownNode& node : printed.nodes)
        if (node.level == 0) {
            EXPECT_FALSE(node.hasObject) << node.text << " printed after the merge";
        }

    // The file from its own bytes: the header record and one sound group per entry with records.
    const PluginLayout layout = ReadLayout(ReadFileBytes(folder / c.writtenName));
    ASSERT_TRUE(layout.oblivionHeader);
    ASSERT_TRUE(layout.sound) << "a group size does not match its contents";
    EXPECT_EQ(layout.headerDataSize, 78u);
    EXPECT_EQ(merged[8], c.master ? '\x01' : '\x00');
    std::vector<PrintedGroup> written;
    for (const PrintedGroup& group : list)
        if (!group.records.empty()) written.push_back(group);
    ASSERT_EQ(layout.groups.size(), written.size());

    for (std::size_t g = 0; g < written.size(); ++g) {
        const LayoutGroup& group = layout.groups[g];
        SCOPED_TRACE(group.label);
        EXPECT_EQ(group.label + "-Group", written[g].text);
        // Every item written is byte for byte a part of a source file.
        for (const LayoutItem& item : group.items) {
            const std::string bytes = merged.substr(item.offset, item.length);
            EXPECT_TRUE(std::any_of(sources.begin(), sources.end(),
                                    [&](const std::string& source) { return source.find(bytes) != std::string::npos; }))
                << "item at " << item.offset << " is in no source file";
        }
        // A type whose source groups hold records only: exactly their records, each once, in the
        // order of the printed record entries.
        std::vector<std::string> expectedRecords;
        bool allFlat = true;
        for (const auto& [file, label] : dropped)
            for (const LayoutGroup& source : layouts[file].groups)
                if (label == group.label && source.label == label) {
                    allFlat = allFlat && source.Flat();
                    for (const LayoutItem& record : source.items)
                        expectedRecords.push_back(sources[file].substr(record.offset, record.length));
                }
        if (!allFlat) continue;
        std::vector<std::string> records;
        for (const LayoutItem& item : group.items) records.push_back(merged.substr(item.offset, item.length));
        std::sort(records.begin(), records.end());
        std::sort(expectedRecords.begin(), expectedRecords.end());
        EXPECT_TRUE(records == expectedRecords) << "the records written are not those of the sources";
        ASSERT_EQ(group.items.size(), written[g].records.size());
        for (std::size_t r = 0; r < group.items.size(); ++r) {
            EXPECT_EQ(group.items[r].editorId, written[g].records[r].text);
            EXPECT_EQ(group.items[r].dataSize, written[g].records[r].size);
        }
    }

    // Re-read: the file browser shows the gathered, sorted groups with the merged records.
    const CliRun reread = RunCli({"tree", "--json", folder / c.writtenName});
    ASSERT_EQ(reread.status, 0) << reread.err;
    const Listing tree = reread.Parse(true);
    ASSERT_TRUE(tree.wellFormed);
    const std::vector<PrintedGroup> shown = Groups(tree.nodes, 1);
    ASSERT_EQ(shown.size(), written.size());
    for (std::size_t g = 0; g < shown.size(); ++g) {
        EXPECT_EQ(shown[g].text, written[g].text);
        if (!layout.groups[g].Flat()) continue;
        ASSERT_EQ(shown[g].records.size(), written[g].records.size()) << shown[g].text;
        for (std::size_t r = 0; r < shown[g].records.size(); ++r) {
            EXPECT_EQ(shown[g].records[r].text, written[g].records[r].text);
            EXPECT_EQ(shown[g].records[r].size, written[g].records[r].size);
        }
    }
}

const std::vector<std::string> kTwoPlugins = {"oblivion/OOArena.esp", "oblivion/OblivionOnline.esp"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeOfRealPlugins,
    testing::Values(
        MergeCase{"EveryGroupAsPlugin", kTwoPlugins, {}, false, "merged", "merged.esp", false},
        MergeCase{"EveryGroupAsMasterNamedWithExtension", kTwoPlugins, {}, true, "merged.esm", "merged.esm", true},
        MergeCase{"DropsGatherOneType",
                  kTwoPlugins,
                  {"1:NPC_", "2:NPC_-Group", "2:PACK"},
                  false,
                  "picked.esp",
                  "picked.esp",
                  true},
        MergeCase{"DropsAsMasterNamedWithoutExtension",
                  {"oblivion/Blank.esm", "oblivion/OOArena.esp"},
                  {"2:WRLD", "1:BOOK", "2:BOOK-Group"},
                  true,
                  "books",
                  "books.esm",
                  false},
        MergeCase{"PluginNamedLikeAMaster", {"oblivion/Blank.esm"}, {}, false, "odd.esm", "odd.esm.esp", true}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// Usage errors: exit 2 with a message naming the fault, nothing printed, nothing written.
TEST(MergeCommand, UsageErrorsWriteNothing) {
    const std::string blank = TestData("oblivion/Blank.esm");
    const std::string arena = TestData("oblivion/OOArena.esp");
    struct Case {
        std::vector<std::string> arguments;  // after "merge -o OUTPUT"
        std::string named;                   // in the message, with what is wrong
    };
    const std::string noFile = " names no file: N before the colon must be a number from 1 to ";
    const std::vector<Case> cases = {
        {{"--drop", "3:BOOK", blank, arena}, "--drop 3:BOOK" + noFile + "2"},  // no third file
        {{"--drop", "0:BOOK", blank, arena}, "--drop 0:BOOK" + noFile + "2"},
        {{"--drop", "99999999999999999999999:BOOK", blank}, "--drop 99999999999999999999999:BOOK" + noFile + "1"},
        {{"--drop", "x1:BOOK", blank}, "--drop x1:BOOK" + noFile + "1"},
        {{"--drop", ":GLOB", blank}, "--drop :GLOB" + noFile + "1"},              // no N
        {{"--drop", "BOOK", blank}, "--drop BOOK has no colon"},                   // no N, no colon
        {{"--drop", "1:", blank}, "--drop 1: names no group: GROUP after the colon"},  // no GROUP
        {{"--drop", "1:BOOK", "--drop", "1:WRLD", blank, arena}, "1:WRLD"},  // Blank.esm has none
        {{"--drop", "1:BOO", blank}, "1:BOO"},                               // part of a label matches nothing
        {{"--drop", "2:CELL-Grou", blank, arena}, "2:CELL-Grou"},
        {{}, "FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ScratchFolder folder;
        std::vector<std::string> arguments{"merge", "-o", folder / "out.esp"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_TRUE(folder.Names().empty());
    }
    const CliRun noOutput = RunCli({"merge", blank});
    EXPECT_EQ(noOutput.status, 2);
    EXPECT_NE(noOutput.err.find("--output"), std::string::npos) << noOutput.err;
}

// OUTPUT must end in a file's name: without one the window would write a hidden ".esp".
TEST(MergeCommand, OutputThatNamesNoFileIsAUsageError) {
    ScratchFolder folder;
    const std::string blank = TestData("oblivion/Blank.esm");
    const std::vector<std::vector<std::string>> cases = {
        {"-o", ""},
        {"-o", folder / "folder" + "/"},  // "/": a trailing "\\" would escape the quote after it on Windows
        {"-o", folder / "."},
        {"-o", folder / ".esp"},
        {"--master", "-o", folder / ".esm"},
    };
    for (const std::vector<std::string>& output : cases) {
        SCOPED_TRACE(testing::PrintToString(output));
        std::vector<std::string> arguments{"merge"};
        arguments.insert(arguments.end(), output.begin(), output.end());
        arguments.push_back(blank);
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("-o \"" + output.back() + "\" names no file"), std::string::npos) << run.err;
        EXPECT_TRUE(folder.Names().empty());
    }
}

// A merge that cannot be written, or a FILE that cannot be opened: exit 1, and the status line
// says why instead of "Merge Complete".
TEST(MergeCommand, FailuresExitWithOne) {
    ScratchFolder folder;
    const std::string blank = TestData("oblivion/Blank.esm");
    const std::string unwritable = folder / "no such folder/out.esp";
    const std::string missing = folder / "missing.esp";
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // in the status line
    };
    for (const Case& c : std::vector<Case>{{{"merge", "-o", unwritable, blank}, "out.esp"},
                                           {{"merge", "-o", folder / "out.esp", blank, missing}, missing}}) {
        SCOPED_TRACE(c.named);
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 1);
        const Listing listing = run.Parse(false);
        ASSERT_TRUE(listing.wellFormed) << run.out;
        EXPECT_NE(listing.status, kMergeComplete);
        EXPECT_NE(listing.status.find(c.named), std::string::npos) << listing.status;
        EXPECT_TRUE(folder.Names().empty());
    }
}

}  // namespace
