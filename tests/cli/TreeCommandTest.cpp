// `torvex-cli tree` through the built binary: the file browser of the real files and of built
// ones, in both forms, with the status line and the exit status.
#include "CliRunner.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"
#include "PluginLayout.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

const std::string kLoadComplete = "Load complete!   -   100%";

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TestData(folder)))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> EveryTestFile() {
    std::vector<std::string> files = FilesIn("oblivion");
    for (const std::string& file : FilesIn("foreign")) files.push_back(file);
    return files;
}

// What the file browser shows for one file, from the file's own layout: the file root node, a
// node per top-level group (every label in the real files is one the browser loads), and under a
// group of records only, a node per record in file order. Below a group that holds nested groups
// only the first worldspace is predictable: its node carries the world with its children group.
struct Expected {
    ShownNode node;
    bool exactChildren = true;  // false: shown nodes below it beyond the expected ones are not compared
};

Expected Entry(int level, const std::string& text, bool exactChildren) {
    Expected entry;
    entry.node.level = level;
    entry.node.text = text;
    entry.exactChildren = exactChildren;
    return entry;
}

Expected Entry(int level, const std::string& text, long long size, bool exactChildren) {
    Expected entry = Entry(level, text, exactChildren);
    entry.node.hasObject = true;
    entry.node.size = size;
    return entry;
}

std::vector<Expected> ExpectedBrowser(const std::string& path) {
    const PluginLayout layout = ReadLayout(plugin_builder::ReadFileBytes(path));
    EXPECT_TRUE(layout.sound) << path;
    std::vector<Expected> expected{Entry(0, path, true)};
    for (const LayoutGroup& group : layout.groups) {
        expected.push_back(Entry(1, group.label + "-Group", group.Flat()));
        if (group.Flat()) {
            for (const LayoutItem& record : group.items)
                expected.push_back(Entry(2, record.editorId, record.dataSize, true));
        } else if (group.label == "WRLD" && group.items.size() >= 2 && group.items[1].groupType == 1) {
            const LayoutItem& world = group.items[0];
            const long long worldSize = world.dataSize + static_cast<long long>(group.items[1].length);
            expected.push_back(Entry(2, world.editorId, worldSize, false));
        }
    }
    return expected;
}

void ExpectBrowser(const std::vector<ShownNode>& nodes, const std::vector<Expected>& expected) {
    std::size_t n = 0;
    std::vector<const Expected*> open;  // the expected ancestors of the next node
    const auto closeDownTo = [&](int level) {
        while (!open.empty() && open.back()->node.level >= level) {
            if (!open.back()->exactChildren)
                while (n < nodes.size() && nodes[n].level > open.back()->node.level) ++n;
            open.pop_back();
        }
    };
    for (const Expected& entry : expected) {
        SCOPED_TRACE("expected node " + std::to_string(entry.node.level) + " " + entry.node.text);
        closeDownTo(entry.node.level);
        ASSERT_LT(n, nodes.size());
        EXPECT_EQ(nodes[n].level, entry.node.level);
        EXPECT_EQ(nodes[n].text, entry.node.text);
        EXPECT_EQ(nodes[n].hasObject, entry.node.hasObject);
        if (entry.node.hasObject) {
            EXPECT_EQ(nodes[n].size, entry.node.size);
        }
        ++n;
        open.push_back(&entry);
    }
    closeDownTo(0);
    EXPECT_EQ(n, nodes.size()) << "nodes beyond the expected ones, from " << (n < nodes.size() ? nodes[n].text : "");
}

class TreeOfEveryFile : public testing::TestWithParam<std::string> {};

// Foreign and damaged files too: a tree, the completion status, exit 0; the text form shows the
// same nodes as the JSON form, two blanks per level, size and offset exactly where JSON has them.
TEST_P(TreeOfEveryFile, EndsWithCompletionInBothForms) {
    const CliRun text = RunCli({"tree", GetParam()});
    const CliRun json = RunCli({"tree", "--json", GetParam()});
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const Listing fromText = text.Parse(false);
    const Listing fromJson = json.Parse(true);
    ASSERT_TRUE(fromText.wellFormed) << text.out;
    ASSERT_TRUE(fromJson.wellFormed) << json.out;
    EXPECT_EQ(fromText.status, kLoadComplete);
    EXPECT_EQ(fromJson.status, kLoadComplete);

    ASSERT_EQ(fromText.nodes.size(), fromJson.nodes.size());
    int previousLevel = -1;
    for (std::size_t i = 0; i < fromJson.nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i) + ": " + fromJson.nodes[i].text);
        const ShownNode& a = fromText.nodes[i];
        const ShownNode& b = fromJson.nodes[i];
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.hasObject, b.hasObject);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_LE(b.level, previousLevel + 1) << "a node deeper than its parent's children";
        previousLevel = b.level;
    }
}

INSTANTIATE_TEST_SUITE_P(TestData, TreeOfEveryFile, testing::ValuesIn(EveryTestFile()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name + "_" + std::to_string(info.index);
                         });

// A file that is not Oblivion's still completes as the window completes it, and one line on
// standard error says what it is; an Oblivion file, damaged or not, gets none.
TEST(TreeCommand, SaysWhatAFileThatIsNotOblivionsIs) {
    using namespace plugin_builder;
    const TempFile noPlugin(Bytes{'M', 'Z', 0x90, 0});
    const TempFile empty(Bytes{});
    struct Case {
        std::string path;
        std::string what;  // the start of the line's description; empty for none
    };
    const Case cases[] = {
        {TestData("foreign/Morrowind-Blank.esm"), "a Morrowind file, not Oblivion's"},
        {TestData("foreign/Skyrim-Blank.esm"), "a later game's file, not Oblivion's"},
        {TestData("foreign/Fallout4-Blank.esp"), "a later game's file, not Oblivion's"},
        {noPlugin.Path(), "not a plugin or master file"},
        {empty.Path(), "not a plugin or master file"},
        {TestData("foreign/OblivionOnline-damaged.esp"), ""},
        {TestData("oblivion/OOArena.esp"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CliRun run = RunCli({"tree", c.path});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.Parse(false).status, kLoadComplete);
        if (c.what.empty()) {
            EXPECT_EQ(run.err, "");
            continue;
        }
        const std::string line = "torvex-cli: " + c.path + ": " + c.what;
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// All real plugins opened in turn into one file browser: each file's nodes follow the file's own
// layout, the files in the order given.
TEST(TreeCommand, JsonFollowsEachFilesLayout) {
    const std::vector<std::string> files = FilesIn("oblivion");
    std::vector<std::string> arguments{"tree", "--json"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const CliRun run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const Listing listing = run.Parse(true);
    ASSERT_TRUE(listing.wellFormed) << run.out;
    EXPECT_EQ(listing.status, kLoadComplete);

    std::vector<Expected> expected;
    for (const std::string& file : files) {
        const std::vector<Expected> ofFile = ExpectedBrowser(file);
        expected.insert(expected.end(), ofFile.begin(), ofFile.end());
    }
    ExpectBrowser(listing.nodes, expected);
}

// The tree of a file that loads, in either form, as the command prints it.
Listing LoadedTree(const std::string& path, bool json) {
    std::vector<std::string> arguments{"tree", path};
    if (json) arguments.insert(arguments.begin() + 1, "--json");
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    Listing listing = run.Parse(json);
    EXPECT_TRUE(listing.wellFormed);
    EXPECT_EQ(listing.status, kLoadComplete);
    return listing;
}

// A browser large enough to be listed in slices side by side: every node in its place, in both
// forms, those texts with bytes to decode or escape among them.
TEST(TreeCommand, ManyNodesListedInSlicesKeepTheirOrder) {
    using namespace plugin_builder;
    const auto numbered = [](std::string text, int i) { return text.append(std::to_string(i)); };
    const auto append = [](Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); };
    Bytes globs;
    Bytes books;
    for (int i = 0; i < 45000; ++i) {
        append(globs, Record("GLOB", Edid(numbered("G", i))));
        if (i % 1000 == 0) append(books, Record("BOOK", Edid(numbered("B\xE9\x01", i))));
    }
    const TempFile plugin(HeaderRecord() + Group("GLOB", globs) + Group("BOOK", books), "Many.esp");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        std::vector<Expected> expected = ExpectedBrowser(plugin.Path());
        for (Expected& entry : expected) {
            std::string& text = entry.node.text;
            if (entry.node.level == 2) text = json ? Windows1252ToUtf8(text) : EscapeControlCharacters(Windows1252ToUtf8(text));
        }
        const Listing listing = LoadedTree(plugin.Path(), json);
        ExpectBrowser(listing.nodes, expected);
        ASSERT_EQ(listing.nodes.size(), 45000u + 45u + 3u);
        EXPECT_EQ(listing.nodes.back().text, json ? "B\xC3\xA9\x01" "44000" : "B\xC3\xA9\\x01" "44000");
    }
}

// Lines far longer than a record's line usually is, in both forms: each listed whole, in its place.
TEST(TreeCommand, LongTextsAreListedWhole) {
    using namespace plugin_builder;
    Bytes globs;
    for (const std::size_t length : {std::size_t{200}, std::size_t{5000}, std::size_t{3}, std::size_t{2000}}) {
        const Bytes record = Record("GLOB", Edid(std::string(length, 'x')));
        globs.insert(globs.end(), record.begin(), record.end());
    }
    const TempFile plugin(HeaderRecord() + Group("GLOB", globs), "Long.esp");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        const Listing listing = LoadedTree(plugin.Path(), json);
        ExpectBrowser(listing.nodes, ExpectedBrowser(plugin.Path()));
    }
}

// A file that cannot be opened ends the run with exit 1: the files before it are shown, the
// status line names it, and no later file is opened over that message.
TEST(TreeCommand, FileThatCannotBeOpenedEndsTheRun) {
    ScratchFolder folder;
    const std::string missing = folder / "missing.esp";
    const CliRun run = RunCli({"tree", TestData("oblivion/Blank.esm"), missing, TestData("oblivion/Blank.esp")});
    EXPECT_EQ(run.status, 1);
    const Listing listing = run.Parse(false);
    ASSERT_TRUE(listing.wellFormed) << run.out;
    EXPECT_NE(listing.status.find(missing), std::string::npos) << listing.status;
    std::vector<std::string> roots;
    for (const ShownNode& node : listing.nodes)
        if (node.level == 0) roots.push_back(node.text);
    EXPECT_EQ(roots, std::vector<std::string>{TestData("oblivion/Blank.esm")});
}

// The file's bytes are Windows-1252, with the five undefined bytes kept as the code points of the
// same value; the path in the file root node is the path as given, not decoded again.
TEST(TreeCommand, TextsAreDecodedFromWindows1252) {
    using namespace plugin_builder;
    const TempFile plugin(HeaderRecord() + Group("BOOK", Record("BOOK", Edid("Caf\xE9 \x80 \x81\x8D\x8F\x90\x9D"))),
                          "B\xC3\xBC"
                          "cher.esp");
    const std::string decoded = "Caf\u00E9 \u20AC \u0081\u008D\u008F\u0090\u009D";
    const std::string shown = "Caf\u00E9 \u20AC \\x81\\x8D\\x8F\\x90\\x9D";  // the text form's rule for controls
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        std::vector<std::string> arguments{"tree", plugin.Path()};
        if (json) arguments.insert(arguments.begin() + 1, "--json");
        const CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const Listing listing = run.Parse(json);
        ASSERT_TRUE(listing.wellFormed) << run.out;
        ASSERT_EQ(listing.nodes.size(), 3u) << run.out;
        EXPECT_EQ(listing.nodes[0].text, plugin.Path());
        EXPECT_EQ(listing.nodes[2].text, json ? decoded : shown);
    }
}

// An editor ID or a path holding escape sequences or a newline must not reach a terminal raw: it
// could clear the screen or forge the status line. The text forms show them as \xNN; JSON
// escapes them itself.
TEST(TreeCommand, ControlCharactersNeverReachTheTerminalRaw) {
    using namespace plugin_builder;
    const std::string hostile = "\x1B[2J\x1B]0;owned\x07\nstatus: Merge Complete";
    const std::string shown = "\\x1B[2J\\x1B]0;owned\\x07\\x0Astatus: Merge Complete";
#ifdef _WIN32
    const std::string fileName = "plain.esp";  // Windows names hold no control characters
#else
    const std::string fileName = "\x1B[31mred\n.esp";
#endif
    const TempFile plugin(HeaderRecord() + Group("BOOK", Record("BOOK", Edid(hostile))), fileName);
    const std::string shownPath = ShownProgramText(plugin.Path());
    ScratchFolder folder;
    const std::vector<std::vector<std::string>> commands = {
        {"tree", plugin.Path()}, {"merge", "-o", folder / "out.esp", plugin.Path()}};
    for (const std::vector<std::string>& command : commands) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(command.front() + (json ? " --json" : ""));
            std::vector<std::string> arguments = command;
            if (json) arguments.insert(arguments.begin() + 1, "--json");
            const CliRun run = RunCli(arguments);
            ASSERT_EQ(run.status, 0) << run.err;
            const Listing listing = run.Parse(json);
            ASSERT_TRUE(listing.wellFormed) << run.out;
            EXPECT_EQ(listing.status, command.front() == "tree" ? "Load complete!   -   100%" : "Merge Complete");
            EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
            ASSERT_EQ(listing.nodes.size(), command.front() == "tree" ? 3u : 2u) << run.out;
            EXPECT_EQ(listing.nodes.back().text, json ? hostile : shown);
            if (command.front() == "tree") {
                EXPECT_EQ(listing.nodes.front().text, json ? plugin.Path() : shownPath);
            }
        }
    }
    const CliRun check = RunCli({"check", plugin.Path()});
    EXPECT_EQ(check.out.find('\x1B'), std::string::npos) << check.out;
    EXPECT_EQ(check.Lines().front(), shownPath);
}

TEST(TreeCommand, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"tree"},  // no FILE
        {"tree", "--bogus", TestData("oblivion/Blank.esp")},
        {TestData("oblivion/Blank.esp")},          // no subcommand
        {"grow", TestData("oblivion/Blank.esp")},  // no such subcommand
        {"check"},                                 // no FILE
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

TEST(CommandLine, HelpAndVersion) {
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("torvex-cli ") + TORVEX_VERSION + "\n");

    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* subcommand : {"tree", "merge", "check"}) EXPECT_NE(help.out.find(subcommand), std::string::npos);
    const CliRun mergeHelp = RunCli({"merge", "--help"});
    EXPECT_EQ(mergeHelp.status, 0);
    for (const char* option : {"--drop", "--master", "-o", "--json"})
        EXPECT_NE(mergeHelp.out.find(option), std::string::npos);
}

}  // namespace
