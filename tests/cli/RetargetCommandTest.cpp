// `torvex-cli retarget` through the built binary, after a real game-ready merge and with the map it
// wrote: the retargeted plugin's bytes, the report in text and JSON, dangling references that fail
// the command unless they are to be kept, and the refusals that write nothing.
#include "CliRunner.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace plugin_builder;

constexpr std::uint32_t kBActi = 0x01000900;  // B's activator, whose object ID A's has too

Bytes Acti(std::uint32_t formId, const char* editorId, std::uint32_t script) {
    return Record("ACTI", Edid(editorId) + Subrecord("SCRI", U32(script)), 0, formId);
}
Bytes Scpt(std::uint32_t formId, const char* editorId) { return Record("SCPT", Edid(editorId), 0, formId); }
Bytes Refr(std::uint32_t formId, std::uint32_t base) { return Record("REFR", Subrecord("NAME", U32(base)), 0, formId); }
Bytes CellWithChild(std::uint32_t cell, const Bytes& children) {
    return Group("CELL",
                 InteriorBlock(0, InteriorSubBlock(0, Record("CELL", Edid("ACell"), 0, cell) +
                                                          CellChildren(cell, TemporaryChildren(cell, children)))));
}

Bytes PatchHeader(std::uint32_t count, std::initializer_list<std::string_view> masters, std::uint32_t flags = 0) {
    return Record("TES4",
                  Subrecord("HEDR", U32(0x3F800000) + U32(count) + U32(0x802)) + Subrecord("CNAM", Text("Dee")) +
                      Subrecord("SNAM", Text("")) + Masters(masters),
                  flags);
}

class RetargetCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const CliRun merge = RunCli({"merge", "--game-ready", "-o", folder_ / "Merged.esp", a_.Path(), b_.Path()});
        ASSERT_EQ(merge.status, 0) << merge.out << merge.err;
        std::ifstream in(map_, std::ios::binary);
        ASSERT_TRUE(in) << "no merge map beside the merged file";
        std::stringstream text;
        text << in.rdbuf();
        mapJson_ = nlohmann::json::parse(text.str());
    }

    // The merged file's FormID of a source's record, as the map says.
    std::uint32_t Merged(const std::string& source, std::uint32_t from) const {
        for (const nlohmann::json& s : mapJson_["sources"]) {
            if (s["name"] != source) continue;
            for (const nlohmann::json& c : s["changed"]) {
                if (std::stoul(c["from"].get<std::string>(), nullptr, 16) == from)
                    return static_cast<std::uint32_t>(std::stoul(c["to"].get<std::string>(), nullptr, 16));
            }
            for (const nlohmann::json& u : s["unchanged"]) {
                if (std::stoul(u["formId"].get<std::string>(), nullptr, 16) == from) return from;
            }
        }
        ADD_FAILURE() << source << " has no record " << std::hex << from << " in the map";
        return 0;
    }

    const TempFile a_{HeaderRecord(Masters({"Oblivion.esm"})) + Group("ACTI", Acti(0x01000900, "AActi", 0x01000901)) +
                          Group("SCPT", Scpt(0x01000901, "AScript")) +
                          CellWithChild(0x01000A00, Refr(0x01000A01, 0x01000900)),
                      "A.esp"};
    const TempFile b_{HeaderRecord(Masters({"Oblivion.esm"})) + Group("ACTI", Acti(kBActi, "BActi", 0x00000014)) +
                          Group("SCPT", Scpt(0x01000950, "BScript")),
                      "B.esp"};
    ScratchFolder folder_;
    const std::string map_ = folder_ / "Merged.esp.merge.json";
    nlohmann::json mapJson_;
};

// A patch of both sources: masters Oblivion 00, B 01, A 02; its own 03.
const Bytes kPatch = PatchHeader(10, {"Oblivion.esm", "B.esp", "A.esp"}) +
                     Group("ACTI", Acti(0x01000900, "BActi", 0x02000901) + Acti(0x03000800, "PActi", 0x01000950)) +
                     CellWithChild(0x02000A00, Refr(0x03000801, 0x01000900));

TEST_F(RetargetCommand, WritesThePatchOntoTheMergedFileAndReportsWhatMoved) {
    const TempFile patch(kPatch, "Patch.esp");
    // The merged file's masters: Oblivion.esm 00; its own 01.
    const auto asPatch = [&](const std::string& source, std::uint32_t from) {
        return 0x01000000 | (Merged(source, from) & 0x00FFFFFF);
    };
    const std::uint32_t bActi = asPatch("B.esp", kBActi);
    const std::uint32_t cell = asPatch("A.esp", 0x01000A00);
    ASSERT_NE(bActi & 0x00FFFFFF, kBActi & 0x00FFFFFF) << "one of the two activators is renumbered";
    const Bytes expected = PatchHeader(10, {"Oblivion.esm", "Merged.esp"}) +
                           Group("ACTI", Acti(bActi, "BActi", asPatch("A.esp", 0x01000901)) +
                                             Acti(0x02000800, "PActi", asPatch("B.esp", 0x01000950))) +
                           CellWithChild(cell, Refr(0x02000801, bActi));

    char from[9], to[9];
    std::snprintf(from, sizeof from, "%08X", kBActi);
    std::snprintf(to, sizeof to, "%08X", bActi);
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        const std::string output = folder_ / (json ? "Json.esp" : "Text.esp");
        std::vector<std::string> arguments{"retarget", "--map", map_, "-o", output, patch.Path()};
        if (json) arguments.push_back("--json");
        const CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(ReadFileBytes(output), expected);
        const std::string status =
            "Retarget Complete (0 records unchanged, 4 retargeted, 2 group labels retargeted, 1 renumbered objects, 0 "
            "dangling references kept)";
        if (json) {
            EXPECT_EQ(run.JsonLines(),
                      (std::vector<nlohmann::json>{
                          {{"sources", {"B.esp", "A.esp"}}},
                          {{"masters", {"Oblivion.esm", "Merged.esp"}}},
                          {{"renumbered", {{"source", "B.esp"}, {"from", from}, {"to", to}, {"references", 2}}}},
                          {{"records", {{"unchanged", 0}, {"retargeted", 4}, {"groupLabelsRetargeted", 2}}}},
                          {{"status", status}}}));
        } else {
            EXPECT_EQ(run.Lines(),
                      (std::vector<std::string>{
                          "sources: B.esp A.esp", "masters: Oblivion.esm Merged.esp",
                          std::string("renumbered: B.esp ") + from + " -> " + to + " (2 references)",
                          "records: 0 unchanged, 4 retargeted; group labels: 2 retargeted", "status: " + status}));
        }
    }
}

// A master file (its header's flag) retargeted onto a merged plugin would load before it: the game
// loads every master file first. The file is still written, with a warning; onto a merged master
// file there is none.
TEST_F(RetargetCommand, AMasterOntoAMergedPluginIsWarnedOf) {
    const TempFile patch(PatchHeader(1, {"Oblivion.esm", "A.esp"}, 1) + Group("ACTI", Acti(0x02000800, "PActi", 0)),
                         "Patch.esm");
    const CliRun merged = RunCli({"merge", "--game-ready", "--master", "-o", folder_ / "Merged", a_.Path(), b_.Path()});
    ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
    struct Case {
        std::string map;
        bool warned;
    };
    for (const Case& c : {Case{map_, true}, Case{folder_ / "Merged.esm.merge.json", false}}) {
        SCOPED_TRACE(c.map);
        const std::string output = folder_ / "Retargeted.esm";
        const CliRun text = RunCli({"retarget", "--map", c.map, "-o", output, patch.Path()});
        ASSERT_EQ(text.status, 0) << text.out << text.err;
        EXPECT_FALSE(ReadFileBytes(output).empty());
        const std::vector<std::string> lines = text.Lines();
        ASSERT_GE(lines.size(), 3u);
        const std::string warning =
            "warning: the retargeted file is a master file and its new master Merged.esp a plugin: the game loads "
            "every master file before every plugin, so it would load before its own master (a merged master file, "
            ".esm, would not)";
        EXPECT_EQ(lines[2] == warning, c.warned) << text.out;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("warning:", 0) == 0; }),
                  c.warned ? 1 : 0);

        const CliRun json = RunCli({"retarget", "--json", "--map", c.map, "-o", output, patch.Path()});
        ASSERT_EQ(json.status, 0) << json.out << json.err;
        const std::vector<nlohmann::json> objects = json.JsonLines();
        ASSERT_GE(objects.size(), 3u);
        EXPECT_EQ(objects[2] == (nlohmann::json{{"warning", {{"kind", "masterOnPlugin"}, {"master", "Merged.esp"}}}}),
                  c.warned)
            << json.out;
    }
}

TEST_F(RetargetCommand, ReferencesToObjectsTheMergedFileLacksFailUnlessKept) {
    // A's object 0BBB is in no record of A, so the merged file does not hold it.
    const TempFile patch(PatchHeader(3, {"Oblivion.esm", "A.esp"}) +
                             Group("ACTI", Acti(0x02000800, "PActi", 0x01000BBB) + Acti(0x01000BBB, "Lost", 0)),
                         "Patch.esp");
    const std::string output = folder_ / "Patch2.esp";
    const CliRun refused = RunCli({"retarget", "--map", map_, "-o", output, patch.Path()});
    EXPECT_EQ(refused.status, 1);
    const std::vector<std::string> lines = refused.Lines();
    ASSERT_EQ(lines.size(), 6u) << refused.out;
    EXPECT_EQ(lines[2], "dangling: 01000BBB into A.esp, in ACTI 02000800 at byte " +
                            std::to_string(PatchHeader(3, {"Oblivion.esm", "A.esp"}).size() + 20));
    EXPECT_EQ(lines[3].rfind("dangling: 01000BBB into A.esp, in ACTI 01000BBB at byte ", 0), 0u) << lines[3];
    EXPECT_EQ(lines.back(),
              "status: Retarget failed: 2 references point to objects of merged sources that the merged file does "
              "not hold; nothing was written");
    EXPECT_TRUE(ReadFileBytes(output).empty());

    const CliRun kept = RunCli({"retarget", "--keep-dangling", "--map", map_, "-o", output, patch.Path()});
    EXPECT_EQ(kept.status, 0) << kept.out;
    EXPECT_EQ(ReadFileBytes(output),
              PatchHeader(3, {"Oblivion.esm", "Merged.esp"}) +
                  Group("ACTI", Acti(0x02000800, "PActi", 0x01000BBB) + Acti(0x01000BBB, "Lost", 0)));
}

TEST_F(RetargetCommand, CheckWithTheMapSaysWhichPluginsMustBeRetargetedAndWhatTheMergeRenumbered) {
    const TempFile patch(kPatch, "Patch.esp");
    const std::string retargeted = folder_ / "Retargeted.esp";
    ASSERT_EQ(RunCli({"retarget", "--map", map_, "-o", retargeted, patch.Path()}).status, 0);
    char to[9];
    std::snprintf(to, sizeof to, "%08X", 0x01000000 | (Merged("B.esp", kBActi) & 0x00FFFFFF));

    const CliRun run = RunCli({"check", "--map", map_, patch.Path(), retargeted});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = run.Lines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const std::string needs =
        "  problem: names merged sources of Merged.esp as masters (B.esp, A.esp): it must be retargeted onto the "
        "merged "
        "file (torvex-cli retarget); 2 references point at objects the merge renumbered";
    EXPECT_TRUE(has(needs)) << run.out;
    EXPECT_TRUE(has(std::string("  warning: renumbered by the merge: B.esp 01000900 is ") + to +
                    " once retargeted (2 references)"))
        << run.out;
    // Only the plugin that still names the sources is told so.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("merged sources") != std::string::npos; }),
              1);

    const CliRun json = RunCli({"check", "--json", "--map", map_, patch.Path()});
    const nlohmann::json report = json.JsonLines().at(0)["mergeMap"];
    EXPECT_EQ(report["needsRetarget"], (nlohmann::json{{{"mergedFile", "Merged.esp"},
                                                        {"sources", {"B.esp", "A.esp"}},
                                                        {"renumberedReferences", 2},
                                                        {"danglingReferences", 0}}}));
    EXPECT_EQ(report["renumberedReferences"],
              (nlohmann::json{{{"source", "B.esp"}, {"formId", "01000900"}, {"retargeted", to}, {"references", 2}}}));

    // Without the map, the check is what it was.
    const CliRun plain = RunCli({"check", "--json", patch.Path()});
    EXPECT_FALSE(plain.JsonLines().at(0).contains("mergeMap"));

    const CliRun badMap = RunCli({"check", "--map", folder_ / "Missing.merge.json", patch.Path()});
    EXPECT_EQ(badMap.status, 1);
    EXPECT_TRUE(badMap.out.empty());
    EXPECT_NE(badMap.err.find("torvex-cli check: --map "), std::string::npos) << badMap.err;
}

struct RefusalCase {
    const char* name;
    std::string mapText;  // empty: the merge's own map
    Bytes plugin;
    int status;
    std::string message;  // the end of the status line, or of standard error for a usage error
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class RetargetCommandRefuses : public RetargetCommand, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RetargetCommandRefuses, WritesNothingAndSaysWhy) {
    const RefusalCase& c = GetParam();
    const TempFile plugin(c.plugin, "Patch.esp");
    std::string map = map_;
    if (!c.mapText.empty()) {
        map = folder_ / "Other.merge.json";
        std::ofstream(map, std::ios::binary) << c.mapText;
    }
    // ".." rather than a trailing separator, which a Windows command line takes as an escaped quote.
    const std::string output = std::string(c.name) == "OutputNamesNoFile" ? folder_ / ".." : folder_ / "New.esp";
    const CliRun run = RunCli({"retarget", "--map", map, "-o", output, plugin.Path()});
    EXPECT_EQ(run.status, c.status);
    const std::string said = c.status == 2 ? run.err : run.out;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_TRUE(ReadFileBytes(folder_ / "New.esp").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetargetCommandRefuses,
    ::testing::Values(
        RefusalCase{"NamesNoMergedSource", "", PatchHeader(0, {"Oblivion.esm", "C.esp"}), 1,
                    "Patch.esp: it names none of the merged sources as a master, so it needs no retargeting\n"},
        RefusalCase{"NotAPlugin", "", Bytes{'T', 'E', 'S', '3', 0, 0, 0, 0}, 1,
                    "Patch.esp: not an Oblivion plugin or master file\n"},
        RefusalCase{"AnotherFormat", R"({"format": "something else", "version": 1})", kPatch, 1, "Other.merge.json: "},
        RefusalCase{"NotJson", "{\"format\": ", kPatch, 1, "Other.merge.json: "},
        RefusalCase{"OutputNamesNoFile", "", kPatch, 2, "names no file: NEW must end in a file's name\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
