// The file beside the target: a name of its own for every writer, created only where nothing of
// that name exists, and nothing but that file removed when the writing fails.
#include "merge/ReplacingFileWriter.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using plugin_builder::Bytes;
using plugin_builder::ReadFileBytes;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool WriteText(ReplacingFileWriter& writer, const std::string& text) {
    return writer.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void PutFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Two merges into one target at once: each writes a file of its own, and the target ends up as
// the complete file of the one that replaced it last, with nothing left beside it.
TEST(ReplacingFileWriter, ConcurrentWritersIntoOneTargetLeaveOneCompleteFile) {
    ScratchFolder folder;
    const std::string target = folder / "Test.esp";
    OutputFiles files;
    ReplacingFileWriter first(files, target);
    ReplacingFileWriter second(files, target);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    const std::string firstText(3000, 'a');
    const std::string secondText(2000, 'b');
    ASSERT_TRUE(WriteText(first, firstText.substr(0, 1000)));
    ASSERT_TRUE(WriteText(second, secondText));
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFileBytes(target), BytesOf(secondText));
    ASSERT_TRUE(WriteText(first, firstText.substr(1000)));
    ASSERT_TRUE(first.Commit()) << first.Failure().path;
    EXPECT_EQ(ReadFileBytes(target), BytesOf(firstText));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Test.esp"});
}

// The files the system has, with something put in the way of the first name tried.
class ObstructedFiles : public OutputFiles {
public:
    explicit ObstructedFiles(std::function<void(const std::string&)> obstruct) : obstruct_(std::move(obstruct)) {}
    Expected<std::FILE*, FileError> CreateNew(const std::string& path) override {
        tried.push_back(path);
        if (tried.size() == 1) obstruct_(path);
        return OutputFiles::CreateNew(path);
    }
    std::vector<std::string> tried;

private:
    std::function<void(const std::string&)> obstruct_;
};

struct Obstacle {
    const char* name;
    void (*put)(const ScratchFolder& folder, const std::string& path);
};
const Obstacle kObstacles[] = {
    {"File", [](const ScratchFolder&, const std::string& path) { PutFile(path, "unrelated"); }},
    {"Folder", [](const ScratchFolder&, const std::string& path) { fs::create_directory(path); }},
#ifndef _WIN32
    {"LinkToAnotherFile",
     [](const ScratchFolder& folder, const std::string& path) { fs::create_symlink(folder / "victim", path); }},
    {"LinkToNothing",
     [](const ScratchFolder& folder, const std::string& path) { fs::create_symlink(folder / "absent", path); }},
#endif
};
void PrintTo(const Obstacle& obstacle, std::ostream* out) { *out << obstacle.name; }

class TakenTemporaryName : public testing::TestWithParam<Obstacle> {};

// Whatever waits under a name is left as it is: the writer takes the next name, and the link is
// not followed into the file it points at, nor made to create one.
TEST_P(TakenTemporaryName, IsLeftAloneAndAnotherNameTaken) {
    ScratchFolder folder;
    PutFile(folder / "victim", "victim");
    const std::string target = folder / "Test.esp";
    std::string obstructed;
    ObstructedFiles files([&](const std::string& path) {
        obstructed = path;
        GetParam().put(folder, path);
    });
    {
        ReplacingFileWriter writer(files, target);
        ASSERT_TRUE(writer.Open()) << writer.Failure().path;
        ASSERT_EQ(files.tried.size(), 2u);
        EXPECT_NE(writer.TemporaryPath(), obstructed);
        ASSERT_TRUE(WriteText(writer, "merged"));
        ASSERT_TRUE(writer.Commit()) << writer.Failure().path;
    }
    EXPECT_EQ(ReadFileBytes(target), BytesOf("merged"));
    EXPECT_EQ(ReadFileBytes(folder / "victim"), BytesOf("victim"));
    EXPECT_FALSE(fs::exists(folder / "absent"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(obstructed))) << "the obstacle was removed";
    EXPECT_EQ(folder.Names().size(), 3u);  // the target, the victim and the obstacle
}

INSTANTIATE_TEST_SUITE_P(Obstacles, TakenTemporaryName, testing::ValuesIn(kObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

// The older fixed name of the file beside the target belongs to somebody else now.
TEST(ReplacingFileWriter, FileUnderTheOldTemporaryNameIsKept) {
    ScratchFolder folder;
    const std::string target = folder / "Test.esp";
    PutFile(target + ".torvex-part", "unrelated");
    OutputFiles files;
    {
        ReplacingFileWriter abandoned(files, target);
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(WriteText(abandoned, "half"));
    }
    ReplacingFileWriter writer(files, target);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(WriteText(writer, "merged"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFileBytes(target + ".torvex-part"), BytesOf("unrelated"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Test.esp", "Test.esp.torvex-part"}));
}

// Every name taken: the writer gives up after its tries, creates nothing and removes nothing.
TEST(ReplacingFileWriter, GivesUpWhenEveryNameIsTaken) {
    struct AllTaken : OutputFiles {
        Expected<std::FILE*, FileError> CreateNew(const std::string&) override {
            ++tries;
            return Unexpected(SystemError(EEXIST));
        }
        void Remove(const std::string& path) override { removed.push_back(path); }
        int tries = 0;
        std::vector<std::string> removed;
    } files;
    ReplacingFileWriter writer(files, "Test.esp");
    EXPECT_FALSE(writer.Open());
    EXPECT_FALSE(WriteText(writer, "merged"));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(files.tries, 100);
    EXPECT_EQ(writer.Failure().error, SystemError(EEXIST));
    EXPECT_EQ(writer.Failure().path, "Test.esp.*.torvex-part");
    EXPECT_TRUE(files.removed.empty());
}

}  // namespace
