// `torvex-cli bsa list` and `bsa extract` on archives made by the tests' writer.
#include "CliRunner.h"
#include "platform/SystemFile.h"
#include "support/BsaBuilder.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace bsa_builder;

namespace {

std::vector<std::uint8_t> Repeated(char c, std::size_t count) { return std::vector<std::uint8_t>(count, c); }

// Three files in an archive that compresses by default, which the true after the list asks for;
// the .lip entry's own true reverses that. So the .mp3 is stored compressed and the .lip as its 3
// bytes, as the list tests check.
struct BsaFixture : testing::Test {
    ScratchFolder folder;
    // Built from folder, so it must be declared after it.
    std::string archive = folder / "Voices.bsa";
    void SetUp() override {
        WriteBytes(archive, BuildBsa({{"sound\\voice\\a.esp\\imperial\\m", "q_t_00000801_1.mp3", Repeated('m', 500)},
                                      {"sound\\voice\\a.esp\\imperial\\m", "q_t_00000801_1.lip", Contents("lip"), true},
                                      {"meshes", "evil\x1B[2J\xE9.nif", Contents("nif")}},
                                     true)
                                .bytes);
    }
};

TEST_F(BsaFixture, ListShowsEveryFileWithItsSizeOffsetAndCompression) {
    const CliRun run = RunCli({"bsa", "list", archive});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0], archive);
    EXPECT_TRUE(lines[1].starts_with("  sound\\voice\\a.esp\\imperial\\m\\q_t_00000801_1.mp3  (size "));
    EXPECT_TRUE(lines[1].ends_with(", compressed)"));
    EXPECT_TRUE(lines[2].starts_with("  sound\\voice\\a.esp\\imperial\\m\\q_t_00000801_1.lip  (size 3, offset "));
    // Both parts are needed: a compressed entry's line ends with a bracket too.
    EXPECT_TRUE(lines[2].ends_with(")") && !lines[2].ends_with("compressed)"));
    // The name's escape sequence is shown, not sent to the terminal; its Windows-1252 letter decoded.
    EXPECT_TRUE(lines[3].starts_with("  meshes\\evil\\x1B[2J\xC3\xA9.nif  (size ")) << lines[3];
    EXPECT_EQ(lines[4], "files: 3");
}

TEST_F(BsaFixture, ListInJsonIsOneObjectPerFileThenTheArchive) {
    const CliRun run = RunCli({"bsa", "list", "--json", archive});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> lines = run.JsonLines();
    // JSON has no opening archive line as the text form does; the archive comes last, with the
    // number of files.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["path"], "sound\\voice\\a.esp\\imperial\\m\\q_t_00000801_1.mp3");
    EXPECT_EQ(lines[0]["compressed"], true);
    // The size shown is that of the stored data; 500 equal letters compress to fewer bytes.
    EXPECT_LT(lines[0]["size"].get<int>(), 500);
    EXPECT_EQ(lines[1]["compressed"], false);
    EXPECT_EQ(lines[1]["size"], 3);
    // Parsing the JSON gives the escape character back as one character, where the text form shows
    // the four characters \x1B. The byte E9 becomes C3 A9 in UTF-8 in both.
    EXPECT_EQ(lines[2]["path"], "meshes\\evil\x1B[2J\xC3\xA9.nif");
    EXPECT_EQ(lines[3]["archive"], archive);
    EXPECT_EQ(lines[3]["files"], 3);
}

TEST_F(BsaFixture, ExtractFindsThePathWithoutAsciiCaseAndWritesItsContents) {
    const std::string output = folder / "out.mp3";
    // An older file at the output path must be replaced. Later the 3 bytes of the .lip go over the
    // 500 of the .mp3, and the exact comparison would show any rest.
    WriteBytes(output, Contents("an older file of that name"));
    // The path asked for differs in case and uses slashes; the message names the file as the
    // archive spells it.
    const CliRun run = RunCli({"bsa", "extract", archive, "SOUND/Voice/A.ESP/imperial/M/Q_T_00000801_1.MP3", "-o", output});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "extracted sound\\voice\\a.esp\\imperial\\m\\q_t_00000801_1.mp3 (500 bytes) to " + output + "\n");
    EXPECT_EQ(plugin_builder::ReadFileBytes(output), plugin_builder::Bytes(500, 'm'));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Voices.bsa", "out.mp3"}));  // no temporary file left

    const CliRun json = RunCli({"bsa", "extract", "--json", archive, "sound\\voice\\a.esp\\imperial\\m\\q_t_00000801_1.lip",
                                "-o", output});
    EXPECT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(json.JsonLines().size(), 1u);
    EXPECT_EQ(json.JsonLines()[0]["extracted"], "sound\\voice\\a.esp\\imperial\\m\\q_t_00000801_1.lip");
    EXPECT_EQ(json.JsonLines()[0]["size"], 3);
    EXPECT_EQ(plugin_builder::ReadFileBytes(output), plugin_builder::Bytes({'l', 'i', 'p'}));
}

TEST_F(BsaFixture, ExtractOfAPathTheArchiveLacksWritesNothing) {
    const std::string output = folder / "out.mp3";
    // This path is a folder in the archive, not a file, so the lookup must match whole file paths.
    const CliRun run = RunCli({"bsa", "extract", archive, "sound\\voice\\a.esp\\imperial\\m", "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "torvex-cli bsa extract: " + archive + " holds no file sound\\voice\\a.esp\\imperial\\m\n");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(BsaFixture, ExtractToANameThatNamesNoFileIsAUsageError) {
    // The / operator binds before +, so the path is the folder's "out" with a slash at its end.
    // The archive lacks meshes\x.nif too, but status 2 instead of 1 shows that the usage error
    // comes first.
    const CliRun run = RunCli({"bsa", "extract", archive, "meshes\\x.nif", "-o", folder / "out" + "/"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("names no file"), std::string::npos) << run.err;
}

TEST(BsaCommand, ADamagedArchiveIsAFailureWithItsPathAndOffset) {
    ScratchFolder folder;
    const std::string archive = folder / "Damaged.bsa";
    BuiltBsa built = BuildBsa({{"meshes", "box.nif", Contents("nif")}}, false);
    // The version follows the four bytes of the signature; raising its low byte from 103 is the
    // only damage.
    built.bytes[4] = 104;  // the version
    WriteBytes(archive, built.bytes);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"bsa", "list", archive},
          std::vector<std::string>{"bsa", "extract", archive, "meshes\\box.nif", "-o", folder / "box.nif"}}) {
        const CliRun run = RunCli(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Cannot read " + archive + ": at byte 4: version 104: only Oblivion's archives (version 103) are read\n");
    }
    // Neither command may leave anything behind, so not even an empty box.nif may appear.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Damaged.bsa"});
}

TEST(BsaCommand, AFolderIsRefusedAtOnce) {
    ScratchFolder folder;
    const std::string path = folder / "in";
    std::filesystem::create_directory(PathFromUtf8(path));
    const CliRun run = RunCli({"bsa", "list", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot open " + path + ": not a regular file\n");
}

}  // namespace
