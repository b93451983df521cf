// An archive on disk: its directory read from the file's start, each file's bytes read when asked
// for; an archive cut or changed since is a problem, never a read of what is not there.
#include "assets/ArchiveFile.h"
#include "support/BsaBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace bsa_builder;

namespace {

TEST(ArchiveFile, ReadsTheDirectoryAndEachFilesContents) {
    ScratchFolder folder;
    const std::string path = folder / "a.bsa";
    WriteBytes(path, BuildBsa({{"meshes", "a.nif", Contents("first")},
                               {"textures", "b.dds", std::vector<std::uint8_t>(5000, 'b'), true}},
                              false)
                         .bytes);
    std::string error;
    const std::unique_ptr<ArchiveFile> archive = ArchiveFile::Open(path, error);
    ASSERT_TRUE(archive) << error;
    ASSERT_EQ(archive->Directory().files.size(), 2u);
    EXPECT_EQ(archive->Contents(archive->Directory().files[0], error), Contents("first"));
    EXPECT_EQ(archive->Contents(archive->Directory().files[1], error), std::vector<std::uint8_t>(5000, 'b'));
}

TEST(ArchiveFile, AFileCutSinceItsDirectoryWasReadIsAProblem) {
    ScratchFolder folder;
    const std::string path = folder / "a.bsa";
    // Larger than a buffer of the standard library, which might hold it from the first read.
    const BuiltBsa built = BuildBsa({{"meshes", "a.nif", std::vector<std::uint8_t>(1 << 20, 'a')}}, false);
    WriteBytes(path, built.bytes);
    std::string error;
    const std::unique_ptr<ArchiveFile> archive = ArchiveFile::Open(path, error);
    ASSERT_TRUE(archive) << error;
    std::filesystem::resize_file(path, built.fileData[0] + 4);
    EXPECT_FALSE(archive->Contents(archive->Directory().files[0], error));
    EXPECT_EQ(error, "Cannot read " + path + ": the file ends before byte " + std::to_string(built.bytes.size()));
}

TEST(ArchiveFile, OpenSaysWhyItCannot) {
    ScratchFolder folder;
    std::string error;
    EXPECT_FALSE(ArchiveFile::Open(folder / "missing.bsa", error));
    EXPECT_TRUE(error.starts_with("Cannot open " + folder / "missing.bsa" + ": ")) << error;
    const std::string shortFile = folder / "short.bsa";
    WriteBytes(shortFile, Contents("BSA"));
    EXPECT_FALSE(ArchiveFile::Open(shortFile, error));
    EXPECT_EQ(error, "Cannot read " + shortFile + ": at byte 0: the header is cut short: 3 of its 36 bytes");
}

}  // namespace
