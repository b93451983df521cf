// Archives made by the tests' writer read back: every folder, name and flag, and every file's
// contents byte for byte, plain or compressed by the archive's default and the toggle bit.
#include "archive/BsaArchive.h"
#include "archive/BsaPath.h"
#include "support/BsaBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bsa_builder;

namespace {

// Has archives written in memory by BuildBsa and compares what the reader returns with the entries
// that went in and with the offsets the writer noted. The usual path is ReadBsa for the directory,
// then BsaStoredBytes and BsaFileContents for one file; one test takes the directory alone through
// BsaDirectorySize and ReadBsaDirectory. A failure comes back as an empty optional, with the place
// and reason in a BsaProblem, which is why the assertions print its message.
std::vector<std::uint8_t> Repeated(std::string_view text, int times) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < times; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The voice folder comes back after the meshes one, so the writer has to gather its files. One
// file is empty, and the entries ending in true have the toggle bit set, so either archive default
// gives both plain and compressed files.
std::vector<BsaEntry> SeveralFolders() {
    return {
        {"sound\\voice\\a.esp\\imperial\\m", "q_t_00000801_1.mp3", Repeated("mp3 frame ", 200)},
        {"sound\\voice\\a.esp\\imperial\\m", "q_t_00000801_1.lip", Contents("lip"), true},
        {"meshes\\clutter", "Box.NIF", Repeated("\x01\x02\x03", 50), true},
        {"sound\\voice\\a.esp\\imperial\\m", "q_t_00000802_1.mp3", {}},
        {"textures", "stone.dds", Repeated("DDS ", 1000)},
    };
}

// The parameter is the archive's default: true for compressed.
class BsaRoundTrip : public testing::TestWithParam<bool> {};

TEST_P(BsaRoundTrip, EveryFileReadsBackWithItsPathFlagAndBytes) {
    const bool compressedByDefault = GetParam();
    const std::vector<BsaEntry> entries = SeveralFolders();
    const BuiltBsa built = BuildBsa(entries, compressedByDefault);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    ASSERT_TRUE(archive) << problem.offset << ": " << problem.message;
    // The archive's order: folders as they first appear, each with its files.
    const std::vector<int> order = {0, 1, 3, 2, 4};
    // Must stop the test on a mismatch, because the loop indexes files by the positions in order.
    ASSERT_EQ(archive->files.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Position 2 in the archive is entry 3, the empty mp3, which joins its folder ahead of the
        // mesh, entry 2.
        const BsaEntry& entry = entries[order[i]];
        const BsaFile& file = archive->files[i];
        SCOPED_TRACE(file.Path());
        EXPECT_EQ(file.folder, entry.folder);
        EXPECT_EQ(file.name, entry.name);
        EXPECT_EQ(file.Path(), entry.folder + "\\" + entry.name);
        // On two bools this is exclusive or: a toggled file is compressed in a plain archive and
        // plain in a compressed one.
        EXPECT_EQ(file.compressed, compressedByDefault != entry.toggled);
        // The writer's offset lists are in archive order, so they are indexed by i and not by
        // order[i].
        EXPECT_EQ(file.recordOffset, built.fileRecords[i]);
        EXPECT_EQ(file.dataOffset, built.fileData[i]);
        const std::optional<std::vector<std::uint8_t>> contents =
            BsaFileContents(file, BsaStoredBytes(built.bytes, file), problem);
        ASSERT_TRUE(contents) << problem.message;
        EXPECT_EQ(*contents, entry.contents);
    }
}

INSTANTIATE_TEST_SUITE_P(ArchiveDefault, BsaRoundTrip, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Compressed" : "Plain";
                         });

TEST(BsaArchive, CompressedFilesAreStoredSmallerThanTheirContents) {
    const BuiltBsa built = BuildBsa({{"textures", "stone.dds", Repeated("DDS ", 1000)}}, true);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->files[0].compressed);
    // The contents are "DDS " 1000 times, 4 x 1000 = 4000 bytes.
    EXPECT_LT(archive->files[0].storedSize, 4000u);
}

TEST(BsaArchive, TheDirectoryIsReadFromItsOwnBytes) {
    const BuiltBsa built = BuildBsa(SeveralFolders(), true);
    BsaProblem problem;
    const std::optional<std::uint64_t> size =
        BsaDirectorySize(std::span(built.bytes).first(36), built.bytes.size(), problem);
    ASSERT_TRUE(size) << problem.message;
    EXPECT_EQ(*size, built.fileData[0]);  // the directory ends where the data begins
    const std::optional<BsaArchive> archive =
        ReadBsaDirectory(std::span(built.bytes).first(*size), built.bytes.size(), problem);
    ASSERT_TRUE(archive) << problem.message;
    EXPECT_EQ(archive->files.size(), 5u);
    // Fewer bytes than the directory is a problem, not a read past them.
    EXPECT_FALSE(ReadBsaDirectory(std::span(built.bytes).first(*size - 1), built.bytes.size(), problem));
    // One byte short, the problem lies at the first missing byte, which is the length of what was
    // given.
    EXPECT_EQ(problem.offset, *size - 1);
}

// An archive without files is a success with an empty list, unlike the empty optional of a failed
// read.
TEST(BsaArchive, AnEmptyArchiveHoldsNoFiles) {
    const BuiltBsa built = BuildBsa({}, false);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    ASSERT_TRUE(archive) << problem.message;
    EXPECT_TRUE(archive->files.empty());
}

TEST(BsaArchive, PathsAreFoundWithoutAsciiCaseAndWithEitherSlash) {
    const BuiltBsa built = BuildBsa(SeveralFolders(), false);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    ASSERT_TRUE(archive);
    const BsaFile* found = FindBsaFile(*archive, "MESHES/Clutter\\box.nif");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Box.NIF");
    // The whole path has to match: neither a name one letter short nor a path without its first
    // folder finds the file.
    EXPECT_EQ(FindBsaFile(*archive, "meshes\\clutter\\box.ni"), nullptr);
    EXPECT_EQ(FindBsaFile(*archive, "clutter\\box.nif"), nullptr);
    // Only ASCII letters lose their case: Windows-1252's "\xC4" is not "\xE4".
    EXPECT_FALSE(SameBsaPath("\xC4.mp3", "\xE4.mp3"));
    EXPECT_TRUE(SameBsaPath("Sound/Voice", "sound\\VOICE"));
}

TEST(BsaArchive, AFileOfTheUnnamedFolderIsItsNameAlone) {
    // With an empty folder name the path gets no leading backslash.
    const BuiltBsa built = BuildBsa({{"", "readme.txt", Contents("hello")}}, false);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    ASSERT_TRUE(archive) << problem.message;
    EXPECT_EQ(archive->files[0].Path(), "readme.txt");
}

}  // namespace
