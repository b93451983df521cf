// A source's voice and lip files put under the merged file's name with the INFOs' new FormIDs:
// found loose or archived without ASCII case, loose before archived, nothing ever overwritten.
#include "assets/VoiceFiles.h"
#include "platform/SystemFile.h"
#include "support/BsaBuilder.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace bsa_builder;
using Status = MergeMap::VoiceFileStatus;

// For gtest's messages (found by argument-dependent lookup, so beside MergeMap).
void PrintTo(const MergeMap::VoiceFile& file, std::ostream* out) {
    *out << file.from << " -> " << file.to << " (" << static_cast<int>(file.status) << ")";
}

namespace {

// Every file below folder, by its path with '/', with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FilesBelow(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    const std::filesystem::path root = PathFromUtf8(folder);
    // The iterator throws when the folder does not exist, so a test must have put a file below it
    // before calling this.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            const plugin_builder::Bytes bytes = plugin_builder::ReadFileBytes(PathToUtf8(entry.path()));
            // generic_string writes '/' on every platform, so the keys match the paths spelled out
            // in the tests. The bytes become a vector because the expected maps are filled from
            // Contents.
            files[std::filesystem::relative(entry.path(), root).generic_string()] = {bytes.begin(), bytes.end()};
        }
    return files;
}

// The top byte of a FormID is an index into the file's masters, and the index just past the last
// master means the file itself. The test expects the INFO records with that index, cut to their
// lower 24 bits.
TEST(VoiceSourcesOf, TakesTheSourcesOwnInfoRecordsWithTheirObjectIds) {
    MergeMap map;
    map.output = "M.esp";
    map.masters = {"Oblivion.esm"};
    // With one master, index 00 is Oblivion.esm and 01 is A.esp itself. So 01000901 with the new
    // ID 01000A00 gives the pair 901 to A00, the NPC_ is left out for its type, and 01000902,
    // listed without a new ID, gives 902 to 902.
    map.sources.push_back({"A.esp",
                           {"Oblivion.esm"},
                           {{"INFO", 0x01000901, 0x01000A00}, {"NPC_", 0x01000905, 0x01000A01}},
                           {{"INFO", 0x01000902}, {"INFO", 0x0000ABCD}},  // the second is Oblivion.esm's
                           {}});
    // Without masters, B.esp's own index is 00, while the new ID has 01 because M.esp has one
    // master. The two top bytes differ and both are dropped: 00000901 to 01000B00 becomes 901 to
    // B00.
    map.sources.push_back({"B.esp", {}, {{"INFO", 0x00000901, 0x01000B00}}, {{"INFO", 0x01000123}}, {}});
    const std::vector<VoiceSource> sources = VoiceSourcesOf(map);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].name, "A.esp");
    ASSERT_EQ(sources[0].infos.size(), 2u);
    EXPECT_EQ(sources[0].infos[0].from, 0x901u);
    EXPECT_EQ(sources[0].infos[0].to, 0xA00u);
    EXPECT_EQ(sources[0].infos[1].from, 0x902u);
    EXPECT_EQ(sources[0].infos[1].to, 0x902u);
    ASSERT_EQ(sources[1].infos.size(), 1u);  // 01000123 names no master of B.esp
    EXPECT_EQ(sources[1].infos[0].from, 0x901u);
    EXPECT_EQ(sources[1].infos[0].to, 0xB00u);
}

// Members are initialised in the order they are declared, so folder must stay before data and data
// before request. Nothing here creates the Data folder itself; it appears with the first file a
// test writes, and the last test depends on that.
struct VoiceFolder : testing::Test {
    ScratchFolder folder;
    std::string data = folder / "Data";
    // One source with one INFO, 901 to A00, so a result holds one list of files, at index 0.
    VoiceRequest request{data, "M.esp", {{"A.esp", {{0x901, 0xA00}}}}};

    void Loose(const std::string& path, const std::string& text) { WriteBytes(data + "/" + path, Contents(text)); }
    std::vector<std::uint8_t> At(const std::string& path) {
        const plugin_builder::Bytes bytes = plugin_builder::ReadFileBytes(data + "/" + path);
        return {bytes.begin(), bytes.end()};
    }
};

// Each input that must not be carried differs from a good one in a single respect: its FormID, its
// source, its folder depth or a path that climbs out. Their texts say which, so a wrong copy shows
// in the final comparison of the whole folder.
TEST_F(VoiceFolder, LooseAndArchivedFilesGoUnderTheOutputWithTheNewFormId) {
    Loose("Sound/Voice/A.esp/Imperial/M/q_t_00000901_1.mp3", "loose mp3");
    Loose("Sound/Voice/A.esp/Imperial/M/q_t_00000901_1.lip", "loose lip");
    Loose("Sound/Voice/A.esp/Imperial/M/q_t_00000999_1.mp3", "an INFO the merge did not carry");
    Loose("Sound/Voice/A.esp/Imperial/M/notes.txt", "no voice file");
    Loose("Sound/Voice/B.esp/Imperial/M/q_t_00000901_1.mp3", "another source's");
    WriteBytes(data + "/A Voices.BSA",
               BuildBsa({{"sound\\voice\\a.esp\\imperial\\m", "Q_T_00000901_1.MP3", Contents("archived, hidden by the loose one")},
                         {"sound\\voice\\A.ESP\\breton\\f", "q_t_00000901_1.mp3", Contents("archived mp3")},
                         {"sound\\voice\\a.esp\\breton\\f", "q_t_00000901_1.lip", Contents("archived lip"), true},
                         {"sound\\voice\\a.esp\\..\\f", "q_t_00000901_1.mp3", Contents("a folder that leaves its own")},
                         {"sound\\voice\\a.esp\\breton", "q_t_00000901_1.mp3", Contents("no sex folder")},
                         {"sound\\voice\\a.esp\\breton\\m", "../q_t_00000901_1.mp3", Contents("a name that leaves its folder")}},
                        true)
                   .bytes);
    // Already in place with the same bytes.
    Loose("Sound/Voice/M.esp/Imperial/M/q_t_00000A00_1.lip", "loose lip");
    // Taken before the run, so that the later comparison also proves that the source files and the
    // archive are left as they were.
    const auto before = FilesBelow(data);

    const VoiceResult result = PutVoiceFiles(request);
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    ASSERT_EQ(result.files.size(), 1u);
    // Comparing vectors checks the order too. The target starts with Sound/Voice/M.esp whatever
    // the source's spelling, while the folders below it keep theirs: Imperial/M from the loose
    // files, breton/f from the archive. The archived Q_T_00000901_1.MP3 has no entry, since the
    // loose file of that name, compared without case, comes first.
    EXPECT_EQ(result.files[0], (std::vector<MergeMap::VoiceFile>{
                                   {"Sound/Voice/A.esp/Imperial/M/q_t_00000901_1.lip", "Sound/Voice/M.esp/Imperial/M/q_t_00000A00_1.lip", Status::Same},
                                   {"Sound/Voice/A.esp/Imperial/M/q_t_00000901_1.mp3", "Sound/Voice/M.esp/Imperial/M/q_t_00000A00_1.mp3", Status::Copied},
                                   {"sound/voice/a.esp/breton/f/q_t_00000901_1.lip", "Sound/Voice/M.esp/breton/f/q_t_00000A00_1.lip", Status::Copied},
                                   {"sound/voice/A.ESP/breton/f/q_t_00000901_1.mp3", "Sound/Voice/M.esp/breton/f/q_t_00000A00_1.mp3", Status::Copied},
                               }));
    EXPECT_EQ(result.Count(Status::Copied), 3u);
    EXPECT_EQ(result.Count(Status::Same), 1u);

    // Three files are added, not four: the Imperial lip file was in place beforehand and is
    // already in the snapshot.
    auto expected = before;
    expected["Sound/Voice/M.esp/Imperial/M/q_t_00000A00_1.mp3"] = Contents("loose mp3");
    expected["Sound/Voice/M.esp/breton/f/q_t_00000A00_1.mp3"] = Contents("archived mp3");
    expected["Sound/Voice/M.esp/breton/f/q_t_00000A00_1.lip"] = Contents("archived lip");
    EXPECT_EQ(FilesBelow(data), expected);

    // Again: everything is there already, and nothing is written.
    const VoiceResult again = PutVoiceFiles(request);
    // The three files copied by the first run now count as Same beside the one that was there from
    // the start.
    EXPECT_EQ(again.Count(Status::Same), 4u);
    EXPECT_EQ(again.Count(Status::Copied), 0u);
    EXPECT_EQ(FilesBelow(data), expected);
}

TEST_F(VoiceFolder, AFileThereWithOtherBytesIsReportedAndLeft) {
    // The same name to the game; made first, so that a file system without case keeps its spelling.
    Loose("sound/VOICE/m.ESP/imperial/m/Q_T_00000a00_1.MP3", "someone else's");
    Loose("Sound/Voice/A.esp/Imperial/M/q_t_00000901_1.mp3", "the source's");
    const VoiceResult result = PutVoiceFiles(request);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.files[0].size(), 1u);
    EXPECT_EQ(result.files[0][0].status, Status::Differs);
    EXPECT_EQ(result.files[0][0].to, "sound/VOICE/m.ESP/imperial/m/Q_T_00000a00_1.MP3");  // the file there
    EXPECT_EQ(At("sound/VOICE/m.ESP/imperial/m/Q_T_00000a00_1.MP3"), Contents("someone else's"));
    // The source and the file already there. A third would mean that a copy was written beside it
    // under another spelling, which a file system with case allows.
    EXPECT_EQ(FilesBelow(data).size(), 2u);
}

TEST_F(VoiceFolder, ADamagedArchiveIsAProblemAndTheOthersAreStillRead) {
    WriteBytes(data + "/Broken.bsa", Contents("BSA\0 and nothing more"));
    WriteBytes(data + "/Good.bsa",
               BuildBsa({{"sound\\voice\\a.esp\\imperial\\m", "q_t_00000901_1.mp3", Contents("archived")}}, false).bytes);
    const VoiceResult result = PutVoiceFiles(request);
    ASSERT_EQ(result.problems.size(), 1u);
    const std::string broken = PathToUtf8(PathFromUtf8(data) / "Broken.bsa");  // as the system spells it
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(result.problems[0].rfind("Cannot read " + broken + ": at byte 0: ", 0), 0u) << result.problems[0];
    EXPECT_EQ(result.Count(Status::Copied), 1u);
    EXPECT_EQ(At("Sound/Voice/M.esp/imperial/m/q_t_00000A00_1.mp3"), Contents("archived"));
}

// A source without files still gets its own, empty, list, so files can be indexed by source. The
// Data folder does not exist at this point: the run must neither fail on that nor create it.
TEST_F(VoiceFolder, NoFilesMeansNothingWritten) {
    const VoiceResult result = PutVoiceFiles(request);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_TRUE(result.files[0].empty());
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(data)));
}

}  // namespace
