// `torvex-cli merge --game-ready --data DATA`: a data folder with loose and archived voice files of
// two sources' dialogue, the second source's INFO renumbered by the merge. Every file of the
// sources' own INFO records the merge carries is put under Sound/Voice/Merged.esp with the INFO's
// FormID in the merged file, with its bytes; nothing else is written; a second run writes nothing
// new; without --data nothing of this happens.
#include "CliRunner.h"
#include "formids/MergeMapJson.h"
#include "platform/SystemFile.h"
#include "support/BsaBuilder.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

using namespace plugin_builder;
using bsa_builder::BuildBsa;
using bsa_builder::Contents;
using bsa_builder::WriteBytes;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// Folds ASCII letters only, so the bytes of other UTF-8 characters pass through unchanged and the
// result does not depend on the locale: "a.ESP" becomes "a.esp".
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Every file below folder by its path with '/', its letters in lower case (the game's view of
// the names), with its bytes; two names of one file to the game fail the test.
Files FilesBelow(const std::string& folder) {
    Files files;
    const std::filesystem::path root = PathFromUtf8(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Folders themselves are not recorded, so a comparison of two results says nothing about
        // empty folders.
        if (!entry.is_regular_file()) continue;
        const Bytes bytes = ReadFileBytes(PathToUtf8(entry.path()));
        const std::string name = Lower(entry.path().lexically_relative(root).generic_string());
        // On a file system that tells case apart, Sound/Voice/A.esp and sound/voice/a.ESP are two
        // folders; their files can share this map as long as the whole lowered paths differ.
        EXPECT_EQ(files.count(name), 0u) << name;
        files[name] = {bytes.begin(), bytes.end()};
    }
    return files;
}

// A plugin with one topic of its own whose INFO records are given (besides an override of an
// Oblivion.esm INFO, whose voice files stay under Oblivion.esm's name).
Bytes Dialogue(std::uint32_t topic, const std::vector<std::uint32_t>& infos) {
    Bytes children;
    // With one master, mod index 00 means Oblivion.esm and 01 the plugin itself, so the IDs passed
    // in must begin with 01 to be the plugin's own.
    for (std::uint32_t info : infos) children += Record("INFO", Subrecord("QSTI", U32(0x01000800)), 0, info);
    children += Record("INFO", Subrecord("QSTI", U32(0x00012345)), 0, 0x0000ABCD);
    return HeaderRecord(Masters({"Oblivion.esm"})) +
           Group("DIAL", Record("DIAL", Edid("Topic"), 0, topic) + NestedGroup(topic, 7, children));
}

// Eight digits and the closing NUL fill the nine chars: 0x901 becomes "00000901", the width used
// in voice file names. Letters come out in upper case, so a name looked up among FilesBelow's keys
// has to go through Lower first.
std::string Hex(std::uint32_t id) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", id);
    return text;
}

// SetUp fills the data folder anew for each test. The paths are built from one another, and
// members are initialised in the order they are declared, so folder, data, a and b must keep this
// order.
struct VoiceFilesCommand : testing::Test {
    ScratchFolder folder;
    std::string data = folder / "Data";
    std::string a = data + "/A.esp";
    std::string b = data + "/B.esp";

    void SetUp() override {
        WriteBytes(a, Dialogue(0x01000900, {0x01000901, 0x01000902}));
        // Object IDs 902 and 960 are each held by one source only, so just the pair at 901 forces
        // a renumbering among these INFOs.
        WriteBytes(b, Dialogue(0x01000950, {0x01000901, 0x01000960}));  // 01000901 collides with A's
        Loose("Sound/Voice/A.esp/Imperial/M/AQ_ATopic_00000901_1.mp3", "A 901 mp3, loose");
        Loose("Sound/Voice/A.esp/Imperial/M/AQ_ATopic_00000901_1.lip", "A 901 lip, loose");
        // The folders are spelled in another case than those of A's other files, so this file is
        // found only if names are matched without regard to case.
        Loose("sound/voice/a.ESP/Imperial/F/AQ_ATopic_00000902_1.mp3", "A 902 mp3, loose");
        // This file and the next must stay uncopied: both plugins carry INFO 0000ABCD only as an
        // override, and 903 is in neither.
        Loose("Sound/Voice/Oblivion.esm/Imperial/M/Q_T_0000ABCD_1.mp3", "the master's");
        Loose("Sound/Voice/A.esp/Imperial/M/AQ_ATopic_00000903_1.mp3", "an INFO no source holds");
        // Besides B's files the archive has an entry for A's INFO 901 whose path also exists as a
        // loose file. The loose file has to win, so the text "hidden" must not turn up under
        // Merged.esp.
        WriteBytes(data + "/B Voices.bsa",
                   BuildBsa({{"sound\\voice\\b.esp\\imperial\\m", "BQ_BTopic_00000901_1.mp3", Contents("B 901 mp3")},
                             {"sound\\voice\\b.esp\\imperial\\m", "BQ_BTopic_00000901_1.lip", Contents("B 901 lip"), true},
                             {"sound\\voice\\b.esp\\imperial\\m", "BQ_BTopic_00000960_1.mp3", Contents("B 960 mp3")},
                             {"sound\\voice\\a.esp\\imperial\\m", "AQ_ATopic_00000901_1.mp3", Contents("hidden")}},
                            true)
                       .bytes);
    }
    void Loose(const std::string& path, const std::string& text) { WriteBytes(data + "/" + path, Contents(text)); }
    // The output goes into the data folder itself, so Merged.esp and its map show up in
    // FilesBelow(data) and must be taken out before a comparison. The extra options go in front of
    // the two sources.
    CliRun Merge(std::vector<std::string> more) {
        std::vector<std::string> arguments{"merge", "--game-ready", "-o", data + "/Merged.esp"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(a);
        arguments.push_back(b);
        return RunCli(arguments);
    }
    // Reads the file afresh on each call, so the result tells of the latest merge. Text that does
    // not parse fails the test and gives an empty map, in which NewId then finds nothing.
    MergeMap Map() {
        const Bytes text = ReadFileBytes(data + "/Merged.esp.merge.json");
        std::string error;
        const std::optional<MergeMap> map = ParseMergeMap(std::string(text.begin(), text.end()), error);
        EXPECT_TRUE(map) << error;
        return map.value_or(MergeMap{});
    }
};

// The object ID (mod index 00) that the merged file gives the source's INFO.
std::uint32_t NewId(const MergeMap& map, const std::string& source, std::uint32_t formId) {
    for (const MergeMap::Source& s : map.sources) {
        if (s.name != source) continue;
        // A renumbered record is listed with its old and new FormID, one that kept its number with
        // that number alone, so both lists are searched. The mask drops the mod index: 0x01000901
        // gives 0x901.
        for (const MergeMap::Changed& c : s.changed)
            if (c.type == "INFO" && c.from == formId) return c.to & 0x00FFFFFF;
        for (const MergeMap::Unchanged& u : s.unchanged)
            if (u.type == "INFO" && u.formId == formId) return u.formId & 0x00FFFFFF;
    }
    ADD_FAILURE() << source << " " << Hex(formId) << " is not in the map";
    return 0;
}

TEST_F(VoiceFilesCommand, PutsEveryFileAtItsNewPathAndNothingElse) {
    const Files before = FilesBelow(data);
    const CliRun run = Merge({"--data", data});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const MergeMap map = Map();
    const std::uint32_t a901 = NewId(map, "A.esp", 0x01000901), b901 = NewId(map, "B.esp", 0x01000901);
    EXPECT_NE(a901, b901);
    // Which source keeps 901 is left open; together with the inequality above, this holds when
    // exactly one of them does.
    EXPECT_TRUE(a901 == 0x901 || b901 == 0x901);  // one of the two was renumbered
    const std::uint32_t a902 = NewId(map, "A.esp", 0x01000902), b960 = NewId(map, "B.esp", 0x01000960);

    // Starting from the earlier state means that a source plugin, the archive or an old voice file
    // that was changed or removed also fails the comparison.
    Files expected = before;
    // Only the plugin's folder and the ID in the name change. If A keeps 901, its mp3 becomes
    // m/aq_atopic_00000901_1.mp3 below this folder.
    const std::string merged = "sound/voice/merged.esp/imperial/";
    expected[merged + "m/aq_atopic_" + Lower(Hex(a901)) + "_1.mp3"] = Contents("A 901 mp3, loose");
    expected[merged + "m/aq_atopic_" + Lower(Hex(a901)) + "_1.lip"] = Contents("A 901 lip, loose");
    expected[merged + "f/aq_atopic_" + Lower(Hex(a902)) + "_1.mp3"] = Contents("A 902 mp3, loose");
    expected[merged + "m/bq_btopic_" + Lower(Hex(b901)) + "_1.mp3"] = Contents("B 901 mp3");
    expected[merged + "m/bq_btopic_" + Lower(Hex(b901)) + "_1.lip"] = Contents("B 901 lip");
    expected[merged + "m/bq_btopic_" + Lower(Hex(b960)) + "_1.mp3"] = Contents("B 960 mp3");
    Files after = FilesBelow(data);
    // A result of 1 shows that the file was written; its bytes are not compared here.
    EXPECT_EQ(after.erase("merged.esp"), 1u);
    EXPECT_EQ(after.erase("merged.esp.merge.json"), 1u);
    EXPECT_EQ(after, expected);

    // Three files come from A and three from B. The newline in front ties the text to the start of
    // a line.
    EXPECT_NE(run.out.find("\nvoice files: 6 copied, 0 already there, 0 left (other bytes are there)\n"),
              std::string::npos)
        << run.out;
    std::size_t listed = 0;
    for (const MergeMap::Source& source : map.sources) {
        EXPECT_EQ(source.voiceFiles.size(), 3u) << source.name;
        for (const MergeMap::VoiceFile& file : source.voiceFiles) {
            ++listed;
            EXPECT_EQ(file.status, MergeMap::VoiceFileStatus::Copied);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: each file must come from its own source's folder, whether loose or archived.
            EXPECT_EQ(Lower(file.from).rfind("sound/voice/" + Lower(source.name) + "/imperial/", 0), 0u) << file.from;
            EXPECT_EQ(expected.count(Lower(file.to)), 1u) << file.to;
        }
    }
    EXPECT_EQ(listed, 6u);

    // Again: the same files are there, so nothing is written and the map says so.
    const CliRun again = Merge({"--data", data, "--json"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    // Without this flag the loop would pass even if no output line had a voiceFiles member.
    bool counted = false;
    for (const nlohmann::json& line : again.JsonLines())
        if (line.contains("voiceFiles")) {
            EXPECT_EQ(line["voiceFiles"], (nlohmann::json{{"copied", 0}, {"same", 6}, {"differs", 0}}));
            counted = true;
        }
    EXPECT_TRUE(counted) << again.out;
    Files afterAgain = FilesBelow(data);
    afterAgain.erase("merged.esp");
    afterAgain.erase("merged.esp.merge.json");
    EXPECT_EQ(afterAgain, expected);
    // The map is read again because the second run wrote a new one. The loop binds to a member of
    // the temporary, which keeps the whole map alive until the loop ends.
    for (const MergeMap::Source& source : Map().sources)
        for (const MergeMap::VoiceFile& file : source.voiceFiles)
            EXPECT_EQ(file.status, MergeMap::VoiceFileStatus::Same) << file.to;
}

TEST_F(VoiceFilesCommand, AFileThereWithOtherBytesIsReportedAndLeft) {
    ASSERT_EQ(Merge({"--data", data}).status, 0);
    const MergeMap map = Map();
    // The ID is taken from the map, since the test does not fix which number the merge gives.
    const std::string there = data + "/Sound/Voice/Merged.esp/Imperial/F/AQ_ATopic_" +
                              Hex(NewId(map, "A.esp", 0x01000902)) + "_1.mp3";
    WriteBytes(there, Contents("edited by hand"));
    // This merge has to number the INFOs as the first did; a file at a new ID would be counted as
    // copied instead of already there.
    const CliRun run = Merge({"--data", data});
    EXPECT_EQ(run.status, 0) << run.err;
    // The five untouched files and the edited one make up the six. A file that is left is reported
    // by path but does not make the run fail, as the status above shows.
    EXPECT_NE(run.out.find("voice files: 0 copied, 5 already there, 1 left (other bytes are there)\n"
                           "voice file left: Sound/Voice/Merged.esp/Imperial/F/AQ_ATopic_"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFileBytes(there), Bytes({'e', 'd', 'i', 't', 'e', 'd', ' ', 'b', 'y', ' ', 'h', 'a', 'n', 'd'}));
}

TEST_F(VoiceFilesCommand, WithoutDataNothingChanges) {
    const Files before = FilesBelow(data);
    // The run still has --game-ready, which Merge passes itself, so only the missing --data can
    // keep the voice files from being placed.
    const CliRun run = Merge({});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("voice"), std::string::npos);
    Files after = FilesBelow(data);
    after.erase("merged.esp");
    after.erase("merged.esp.merge.json");
    EXPECT_EQ(after, before);
    // The raw text is searched, because the key itself must be absent and not merely hold an empty
    // list.
    const Bytes map = ReadFileBytes(data + "/Merged.esp.merge.json");
    EXPECT_EQ(std::string(map.begin(), map.end()).find("voiceFiles"), std::string::npos);
}

TEST_F(VoiceFilesCommand, WithoutAMapTheFilesAreStillPut) {
    const CliRun run = Merge({"--data", data, "--no-map"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The counts are the same as with a map, so placing the files must not depend on the map being
    // written.
    EXPECT_NE(run.out.find("\nvoice files: 6 copied, 0 already there, 0 left (other bytes are there)\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(data + "/Merged.esp.merge.json")));
}

TEST_F(VoiceFilesCommand, DataWithoutGameReadyIsAUsageError) {
    // Calls RunCli directly because Merge would add --game-ready. The error must come before any
    // output is written, hence the check that no Merged.esp exists.
    const CliRun run = RunCli({"merge", "--data", data, "-o", data + "/Merged.esp", a, b});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--data needs --game-ready"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(data + "/Merged.esp")));
}

}  // namespace
