// `torvex-cli merge --game-ready` through the built binary: the merge list as the described merge
// prints it, then the report, then the status with the report's counts, in text and in JSON; and a
// failure that writes nothing and says why; the merge map beside the output, or none with --no-map.
#include "CliRunner.h"
#include "formids/MergeMapJson.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using namespace plugin_builder;

// The numbers of a game-ready report. The text and the JSON printout are each counted into one, so
// that they can be compared with each other and with the status line.
struct Counts {
    std::size_t unchanged = 0, remapped = 0, renumbered = 0, overridden = 0;
    bool operator==(const Counts&) const = default;
};

std::string Status(const Counts& c) {
    return "Merge Complete (game-ready: " + std::to_string(c.unchanged) + " records unchanged, " +
           std::to_string(c.remapped) + " remapped, " + std::to_string(c.renumbered) + " objects renumbered, " +
           std::to_string(c.overridden) + " overridden records dropped)";
}

const std::vector<std::string> kTwoPlugins = {TestData("oblivion/OOArena.esp"),
                                              TestData("oblivion/OblivionOnline.esp")};

std::vector<std::string> Arguments(const std::string& output, bool gameReady, bool json) {
    std::vector<std::string> arguments{"merge", "-o", output};
    if (gameReady) arguments.push_back("--game-ready");
    if (json) arguments.push_back("--json");
    arguments.insert(arguments.end(), kTwoPlugins.begin(), kTwoPlugins.end());
    return arguments;
}

// The report's lines after the merge list, as counted from the lines themselves.
Counts CountText(const std::vector<std::string>& report) {
    // Renumbered objects and overridden records are counted one line each; the other two numbers
    // are read from the records line and stay 0 if there is none.
    Counts counts;
    static const std::regex records(R"(^records: ([0-9]+) unchanged, ([0-9]+) with remapped FormIDs$)");
    for (const std::string& line : report) {
        std::smatch match;
        if (line.rfind("renumbered: ", 0) == 0) ++counts.renumbered;
        if (line.rfind("overridden: ", 0) == 0) ++counts.overridden;
        if (std::regex_match(line, match, records)) {
            counts.unchanged = std::stoul(match[1]);
            counts.remapped = std::stoul(match[2]);
        }
    }
    return counts;
}

// Counts renumbered and overridden objects from their own lines, as CountText does. The records
// line repeats both totals, and they are compared with what has been counted so far, so that line
// must come after the ones it sums up.
Counts CountJson(const std::vector<nlohmann::json>& report) {
    Counts counts;
    for (const nlohmann::json& line : report) {
        counts.renumbered += line.contains("renumbered") ? 1 : 0;
        counts.overridden += line.contains("overridden") ? 1 : 0;
        if (!line.contains("records")) continue;
        counts.unchanged = line["records"]["unchanged"].get<std::size_t>();
        counts.remapped = line["records"]["remapped"].get<std::size_t>();
        EXPECT_EQ(line["records"]["renumbered"].get<std::size_t>(), counts.renumbered);
        EXPECT_EQ(line["records"]["overriddenDropped"].get<std::size_t>(), counts.overridden);
    }
    return counts;
}

TEST(GameReadyMergeCommand, PrintsTheMergeListThenTheReportThenTheStatusWithItsCounts) {
    ScratchFolder folder;
    // A merge of the same files without --game-ready supplies the expected merge list; a
    // game-ready merge must print the same lines first.
    const CliRun described = RunCli(Arguments(folder / "Described.esp", false, false));
    ASSERT_EQ(described.status, 0) << described.err;
    std::vector<std::string> mergeList = described.Lines();
    mergeList.pop_back();  // its status line

    Counts seen[2];
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        const std::string output = folder / (json ? "Json.esp" : "Text.esp");
        const CliRun run = RunCli(Arguments(output, true, json));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::vector<std::string> lines = run.Lines();
        // At least three lines must follow the list: order, masters and status. The indexes used
        // below rely on the first two.
        ASSERT_GT(lines.size(), mergeList.size() + 2);
        if (!json) {
            EXPECT_EQ(
                std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(mergeList.size())),
                mergeList);
            // The order used first: the two plugins' times, as they lie in the project, decide it.
            EXPECT_TRUE(lines[mergeList.size()].starts_with("order: game")) << lines[mergeList.size()];
            EXPECT_EQ(lines[mergeList.size() + 1], "masters: Oblivion.esm");
            const std::vector<std::string> report(lines.begin() + static_cast<std::ptrdiff_t>(mergeList.size()),
                                                  lines.end() - 1);
            seen[0] = CountText(report);
            EXPECT_EQ(lines.back(), "status: " + Status(seen[0]));
        } else {
            const std::vector<nlohmann::json> values = run.JsonLines();
            // Lines with a level are nodes of the merge list. They come first, so the number of
            // them is also the index of the order line.
            std::size_t nodes = 0;
            while (nodes < values.size() && values[nodes].contains("level")) ++nodes;
            EXPECT_EQ(nodes, mergeList.size());
            EXPECT_EQ(values[nodes]["order"]["used"], "game");
            EXPECT_EQ(values[nodes + 1], (nlohmann::json{{"masters", {"Oblivion.esm"}}}));
            seen[1] = CountJson(
                std::vector<nlohmann::json>(values.begin() + static_cast<std::ptrdiff_t>(nodes), values.end() - 1));
            EXPECT_EQ(values.back(), (nlohmann::json{{"status", Status(seen[1])}}));
        }
        EXPECT_NE(ReadFileBytes(output), ReadFileBytes(folder / "Described.esp"));
    }
    EXPECT_TRUE(seen[0] == seen[1]);
    // The two plugins share own objects and override the same records of their master.
    EXPECT_GT(seen[0].renumbered, 0u);
    // Together with the check before it, this keeps the equalities above from holding merely
    // because both sides are 0.
    EXPECT_GT(seen[0].overridden, 0u);
}

// The map agrees with the report printed: each renumbered object is a changed record of its
// source, every record carried is listed once, every override dropped under the source it came from.
TEST(GameReadyMergeCommand, WritesTheMergeMapBesideTheOutputUnlessToldNot) {
    ScratchFolder folder;
    const CliRun run = RunCli(Arguments(folder / "Merged.esp", true, false));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(folder.Names(), (std::vector<std::string>{"Merged.esp", "Merged.esp.merge.json"}));
    const Bytes text = ReadFileBytes(folder / "Merged.esp.merge.json");
    std::string error;
    // ParseMergeMap gives no map for text it cannot read and puts the reason in error, so the
    // check must come before the map is used.
    const std::optional<MergeMap> map = ParseMergeMap(std::string(text.begin(), text.end()), error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->output, "Merged.esp");
    EXPECT_EQ(map->masters, std::vector<std::string>{"Oblivion.esm"});
    ASSERT_EQ(map->sources.size(), 2u);
    EXPECT_EQ(map->sources[0].name, "OOArena.esp");
    EXPECT_EQ(map->sources[1].name, "OblivionOnline.esp");

    std::vector<std::string> lines = run.Lines();
    std::size_t carried = 0, dropped = 0;
    for (const MergeMap::Source& source : map->sources) {
        EXPECT_EQ(source.masters, std::vector<std::string>{"Oblivion.esm"});
        // A record carried over is in one of the two lists, so the sum over both sources must
        // equal the unchanged and remapped records of the printed report: 10 unchanged and 5
        // remapped would need 15 entries.
        carried += source.changed.size() + source.unchanged.size();
        dropped += source.dropped.size();
        // An override is dropped in favour of one from another source, so a source cannot name
        // itself here.
        for (const MergeMap::Dropped& d : source.dropped) EXPECT_NE(d.kept, source.name);
    }
    const Counts counts = CountText(lines);
    EXPECT_EQ(carried, counts.unchanged + counts.remapped);
    EXPECT_EQ(dropped, counts.overridden);
    std::size_t renumbered = 0;
    for (const std::string& line : lines) {
        static const std::regex pattern(R"(^renumbered: (\S+) ([0-9A-F]{8}) -> ([0-9A-F]{8})$)");
        std::smatch match;
        if (!std::regex_match(line, match, pattern)) continue;
        ++renumbered;
        // The source is found by its name first, because the same old FormID can occur in both
        // plugins.
        const auto source = std::find_if(map->sources.begin(), map->sources.end(),
                                         [&](const MergeMap::Source& s) { return s.name == match[1].str(); });
        ASSERT_NE(source, map->sources.end()) << line;
        const auto changed = std::find_if(source->changed.begin(), source->changed.end(), [&](const MergeMap::Changed& c) {
            return c.from == std::stoul(match[2], nullptr, 16) && c.to == std::stoul(match[3], nullptr, 16);
        });
        EXPECT_NE(changed, source->changed.end()) << line;
    }
    // CountText counts by the start of the line, the loop by the whole pattern, so equal numbers
    // mean that every renumbered line has the full form.
    EXPECT_EQ(renumbered, counts.renumbered);
    EXPECT_GT(renumbered, 0u);

    std::vector<std::string> noMap = Arguments(folder / "Alone.esp", true, false);
    noMap.insert(noMap.begin() + 1, "--no-map");
    const CliRun alone = RunCli(noMap);
    ASSERT_EQ(alone.status, 0) << alone.err;
    // The printout must be the same though the output has another name and no map is written, so
    // it may mention neither.
    EXPECT_EQ(alone.out, run.out);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Alone.esp", "Merged.esp", "Merged.esp.merge.json"}));
}

// A.esp wants X.esm before Y.esm and B.esp the reverse, so no single order of masters fits both.
TEST(GameReadyMergeCommand, MastersInTwoOrdersFailTheMergeAndWriteNothing) {
    // With two masters at indexes 0 and 1, index 2 in the top byte of 02000900 marks the file's
    // own record.
    const TempFile a(
        HeaderRecord(Masters({"X.esm", "Y.esm"})) + Group("GLOB", Record("GLOB", Edid("A"), 0, 0x02000900)), "A.esp");
    const TempFile b(
        HeaderRecord(Masters({"Y.esm", "X.esm"})) + Group("GLOB", Record("GLOB", Edid("B"), 0, 0x02000900)), "B.esp");
    ScratchFolder folder;
    const CliRun run = RunCli({"merge", "--game-ready", "-o", folder / "Merged.esp", a.Path(), b.Path()});
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.Lines().empty());
    EXPECT_EQ(run.Lines().back(),
              "status: Merge failed: A.esp names the master X.esm before Y.esm, but B.esp names Y.esm before X.esm");
    EXPECT_TRUE(folder.Names().empty());
}

// Two plugins that define the same object, A.esp older than B.esp; the earlier in the order used
// keeps the object's ID.
struct TwoPlugins {
    ScratchFolder folder;
    ScratchFolder out;  // for what lies outside the sources' folder
    std::string a = folder / "A.esp";
    std::string b = folder / "B.esp";
    TwoPlugins() {
        // Each plugin has one master, so the top byte 01 means its own object. Both use 000900,
        // and a merge must give one of them another ID.
        Write(a, HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Record("GLOB", Edid("A"), 0, 0x01000900)));
        Write(b, HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Record("GLOB", Edid("B"), 0, 0x01000900)));
        const auto now = std::filesystem::file_time_type::clock::now();
        // The times are set rather than left to the writing, which could give both files the same
        // one. A.esp becomes an hour older than B.esp.
        std::filesystem::last_write_time(a, now - std::chrono::hours(2));
        std::filesystem::last_write_time(b, now - std::chrono::hours(1));
    }
    static void Write(const std::string& path, const Bytes& bytes) {
        // The temporary stream is closed at the end of the statement, so times set afterwards
        // stay. Binary mode keeps bytes of 0A in the records from being changed on Windows.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    CliRun Merge(std::vector<std::string> options) const {
        // Options go before the files. The opening order B, A is opposite to that of the times, so
        // a result shows which of the two was used.
        std::vector<std::string> arguments{"merge", "--game-ready", "-o", out / "Merged.esp"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(b);  // opened first
        arguments.push_back(a);
        return RunCli(arguments);
    }
};

// Compares whole lines, so one with more text than expected does not count. That is how an added
// "not the opening order" is noticed.
bool HasLine(const CliRun& run, const std::string& line) {
    const std::vector<std::string> lines = run.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GameReadyMergeCommand, OrdersTheSourcesByTimeByAListOrAsOpenedAndSaysWhichOrder) {
    TwoPlugins plugins;
    const CliRun game = plugins.Merge({});
    ASSERT_EQ(game.status, 0) << game.out << game.err;
    EXPECT_TRUE(HasLine(game, "order: game, not the opening order: A.esp, B.esp")) << game.out;
    // A.esp is older and comes first, so it keeps 01000900 and B.esp's object moves to 01000901.
    EXPECT_TRUE(HasLine(game, "renumbered: B.esp 01000900 -> 01000901")) << game.out;

    // Asked for the opening order, the merge takes B.esp first, and now A.esp's object has to
    // move.
    const CliRun opening = plugins.Merge({"--order", "opening"});
    ASSERT_EQ(opening.status, 0) << opening.err;
    EXPECT_TRUE(HasLine(opening, "order: opening: B.esp, A.esp")) << opening.out;
    EXPECT_TRUE(HasLine(opening, "renumbered: A.esp 01000900 -> 01000901")) << opening.out;

    // A list beside the sources orders them in place of their times; one given orders them too.
    TwoPlugins::Write(plugins.folder / "loadorder.txt", {'B', '.', 'e', 's', 'p', '\r', '\n', 'a', '.', 'E', 'S', 'P'});
    // The list just written has Windows line ends and spells A.esp as a.ESP, and must still be
    // matched to the files.
    const CliRun beside = plugins.Merge({});
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(HasLine(beside, "order: load-order from " + (plugins.folder / "loadorder.txt") + ": B.esp, A.esp"))
        << beside.out;
    EXPECT_TRUE(HasLine(beside, "renumbered: A.esp 01000900 -> 01000901")) << beside.out;
    // This list names A.esp alone; B.esp must come after it. loadorder.txt still lies beside the
    // sources and would put B.esp first, so the result shows that the list given takes precedence.
    TwoPlugins::Write(plugins.out / "mine.txt", {'A', '.', 'e', 's', 'p'});
    const CliRun given = plugins.Merge({"--load-order", plugins.out / "mine.txt", "--json"});
    ASSERT_EQ(given.status, 0) << given.err;
    // Five lines end this printout: order, masters, one renumbered object, records and status. The
    // order is thus at size - 5, and another report line would shift it.
    const nlohmann::json order = given.JsonLines()[given.JsonLines().size() - 5]["order"];
    EXPECT_EQ(order["used"], "load-order");
    EXPECT_EQ(order["sources"], (nlohmann::json{"A.esp", "B.esp"}));
    EXPECT_EQ(order["differsFromOpening"], true);
}

// The sources' folders are asked in the order they were opened, each once: a list beside a
// source opened later, in a folder of its own, orders them all.
TEST(GameReadyMergeCommand, AListBesideALaterSourceInAnotherFolderOrdersThem) {
    TwoPlugins plugins;
    const std::string c = plugins.out / "C.esp";
    TwoPlugins::Write(c, HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Record("GLOB", Edid("C"), 0, 0x01000900)));
    const std::string list = "C.esp\nB.esp\nA.esp\n";
    TwoPlugins::Write(plugins.out / "loadorder.txt", Bytes(list.begin(), list.end()));
    // Opened as B, A, C, but the list says C, B, A, so the order line has to say that the two
    // differ.
    const CliRun run = RunCli({"merge", "--game-ready", "-o", plugins.out / "Merged.esp", plugins.b, plugins.a, c});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(HasLine(run, "order: load-order from " + (plugins.out / "loadorder.txt") +
                                 ", not the opening order: C.esp, B.esp, A.esp"))
        << run.out;
}

TEST(GameReadyMergeCommand, TheOrderOptionsAreForAGameReadyMergeInTheGamesOrder) {
    TwoPlugins plugins;
    // In turn: --order without --game-ready, --load-order without it, both order options at once,
    // and an order name that is not known. The list given is the existing A.esp, so that status 2
    // cannot come from a missing file.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"merge", "--order", "opening", "-o", plugins.folder / "M.esp", plugins.a},
          std::vector<std::string>{"merge", "--load-order", plugins.a, "-o", plugins.folder / "M.esp", plugins.a},
          std::vector<std::string>{"merge", "--game-ready", "--order", "opening", "--load-order", plugins.a, "-o",
                                   plugins.folder / "M.esp", plugins.a},
          std::vector<std::string>{"merge", "--game-ready", "--order", "alphabetical", "-o", plugins.folder / "M.esp",
                                   plugins.a}}) {
        const CliRun run = RunCli(wrong);
        EXPECT_EQ(run.status, 2) << wrong[1] << " " << wrong[2] << ": " << run.err;
    }
    // A list that cannot be read is a failed merge, status 1, and not a usage error, status 2.
    const CliRun missing = plugins.Merge({"--load-order", plugins.folder / "none.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.Lines().back().find("the load order list " + (plugins.folder / "none.txt") + " cannot be read"),
              std::string::npos)
        << missing.out;
}

TEST(GameReadyMergeCommand, OneFileUnderTwoPathsIsRefused) {
    TwoPlugins plugins;
    // The added ./ makes another string for the same file, so comparing the paths as text would
    // not catch it.
    const std::string again = plugins.folder / "./A.esp";
    const CliRun run = RunCli({"merge", "--game-ready", "-o", plugins.folder / "Merged.esp", plugins.a, again});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.Lines().back(), "status: Merge failed: " + plugins.a + " and " + again + " are the same file");
    EXPECT_FALSE(std::filesystem::exists(plugins.folder / "Merged.esp"));
}

// OOArena.esp's cells without its people: the placed actors point into the NPC_ group left out.
TEST(GameReadyMergeCommand, APartialMergeCountsTheReferencesIntoTheGroupsLeftOut) {
    ScratchFolder folder;
    const std::vector<std::string> arguments{"merge", "--game-ready", "-o", folder / "Part.esp", "--drop", "1:CELL",
                                             TestData("oblivion/OOArena.esp")};
    const CliRun text = RunCli(arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(HasLine(text, "references into groups left out: ACHR 4, the first 010015A8 of OOArena.esp in ACHR "
                              "010015AB"))
        << text.out;
    // Runs again over the existing Part.esp, with --json after the file name: an option may follow
    // the files.
    std::vector<std::string> withJson = arguments;
    withJson.push_back("--json");
    const CliRun json = RunCli(withJson);
    ASSERT_EQ(json.status, 0) << json.err;
    // The loop passes over lines without the key, so without this flag a report that lacks it
    // would go unnoticed.
    bool found = false;
    for (const nlohmann::json& line : json.JsonLines()) {
        if (!line.contains("referencesIntoGroupsLeftOut")) continue;
        found = true;
        // The whole value is compared, so it must hold the same facts as the text line and no
        // other key: 4 references from ACHR records, the first in 010015AB to 010015A8.
        EXPECT_EQ(line["referencesIntoGroupsLeftOut"],
                  (nlohmann::json{{"type", "ACHR"},
                                  {"count", 4},
                                  {"first", {{"source", "OOArena.esp"}, {"record", "010015AB"}, {"formId", "010015A8"}}}}));
    }
    EXPECT_TRUE(found) << json.out;
}

}  // namespace
