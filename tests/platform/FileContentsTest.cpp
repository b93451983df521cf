// A file's bytes as they were opened, whatever another program does to the file afterwards: a
// mapped file that is cut short never ends the process (its lost pages read as zeros), and every
// change that can reach the mapped bytes is told by UnchangedOnDisk; a read file is a copy.
#include "messages/ErrorText.h"
#include "platform/FileContents.h"
#include "platform/PageAdvice.h"
#include "platform/SystemFile.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed + (i >> 12));
    return bytes;
}

void WriteAt(const std::string& path, std::size_t at, const Bytes& bytes, const char* mode) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fseek(file, static_cast<long>(at), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

// Every byte as the reader sees it now, read one by one as the loaders do.
Bytes ReadEveryByte(const FileContents& contents) {
    return Bytes(contents.Data(), contents.Data() + contents.Size());
}

constexpr std::size_t kLargeSize = 3 * FileContents::MappingThreshold + 5000;
constexpr std::size_t kCut = FileContents::MappingThreshold;

struct Change {
    const char* name;
    std::function<void(const std::string& path)> apply;
};
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

const Change kChanges[] = {
    {"CutShort", [](const std::string& path) { fs::resize_file(path, kCut); }},
    {"CutToNothing", [](const std::string& path) { fs::resize_file(path, 0); }},
    {"Grown", [](const std::string& path) { WriteAt(path, kLargeSize, Bytes{1, 2, 3}, "r+b"); }},
    // As a tool that keeps a load order does: its write time put back afterwards.
    {"WrittenInPlaceWithItsWriteTimeKept",
     [](const std::string& path) {
         const fs::file_time_type written = fs::last_write_time(path);
         WriteAt(path, kLargeSize / 2, Pattern(8 << 10, 99), "r+b");
         fs::last_write_time(path, written);
     }},
};

// A large file written just now, to be opened.
class OpenedFile : public ::testing::Test {
protected:
    void SetUp() override {
        WriteAt(path, 0, original, "wb");
        // Past the clock step of the file's times, so that a change right after the open gets a
        // later change time than the file's creation had.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::shared_ptr<const FileContents> Open() const {
        Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(path);
        EXPECT_TRUE(contents) << ErrorText(contents.Error());
        return contents ? *std::move(contents) : nullptr;
    }
    ScratchFolder folder;
    const std::string path = folder / "Large.esm";
    const Bytes original = Pattern(kLargeSize, 7);
};

class FileContentsChange : public OpenedFile, public ::testing::WithParamInterface<Change> {};

TEST_P(FileContentsChange, IsToldWhenItCanReachTheBytesAndNeverEndsTheProcess) {
    const std::shared_ptr<const FileContents> contents = Open();
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->Size(), original.size());
    EXPECT_TRUE(contents->UnchangedOnDisk());

    GetParam().apply(path);
    const Bytes seen = ReadEveryByte(*contents);  // a cut page would raise SIGBUS here
    ASSERT_EQ(seen.size(), original.size());
    if (contents->IsMapped()) {
        EXPECT_FALSE(contents->UnchangedOnDisk());
    } else {
        EXPECT_TRUE(contents->UnchangedOnDisk()) << "a read file is a copy";
        EXPECT_EQ(seen, original);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, FileContentsChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenedFile, CutMappedFileReadsAsItWasUpToTheCutAndAsZerosAfter) {
    const std::shared_ptr<const FileContents> contents = Open();
    ASSERT_NE(contents, nullptr);
    if (!contents->IsMapped()) GTEST_SKIP() << "files are read on this system";

    fs::resize_file(path, kCut);
    const Bytes seen = ReadEveryByte(*contents);
    EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + kCut, original.begin()));
    EXPECT_TRUE(std::all_of(seen.begin() + kCut, seen.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(contents->UnchangedOnDisk());
    // Still so when the file has its old bytes again: what was read in between is unknown.
    WriteAt(path, 0, original, "wb");
    EXPECT_FALSE(contents->UnchangedOnDisk());
}

// Pages mapped ahead read as the file holds them; over a cut, mapping them ahead returns, and the
// reader meets the cut as it would have.
TEST_F(OpenedFile, PagesMappedAheadReadAsTheyWouldHaveAlsoOverACut) {
    const std::shared_ptr<const FileContents> contents = Open();
    ASSERT_NE(contents, nullptr);
    MapPagesAhead(contents->Data() + 1, contents->Size() - 1);
    EXPECT_EQ(ReadEveryByte(*contents), original);
    if (!contents->IsMapped()) GTEST_SKIP() << "files are read on this system";

    fs::resize_file(path, kCut);
    MapPagesAhead(contents->Data() + kCut / 2, contents->Size() - kCut / 2);
    const Bytes seen = ReadEveryByte(*contents);
    EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + kCut, original.begin()));
    EXPECT_TRUE(std::all_of(seen.begin() + kCut, seen.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(contents->UnchangedOnDisk());
}

// Replacing a file by renaming another over its name leaves the opened file as it was.
TEST_F(OpenedFile, FileReplacedUnderItsNameKeepsItsBytesAndIsUnchanged) {
    const std::shared_ptr<const FileContents> contents = Open();
    ASSERT_NE(contents, nullptr);
    WriteAt(folder / "Other.esm", 0, Pattern(kLargeSize, 6), "wb");
    fs::rename(folder / "Other.esm", path);
    EXPECT_TRUE(contents->UnchangedOnDisk());
    EXPECT_EQ(ReadEveryByte(*contents), original);
}

#ifdef __linux__
// The memory the process holds of the mapping of path, in KB, as the system counts it.
long MappedKb(const std::string& path) {
    std::FILE* maps = std::fopen("/proc/self/smaps", "r");
    if (maps == nullptr) return -1;
    const std::string name = fs::path(path).filename().string();
    char line[4096];
    bool inMapping = false;
    long kb = 0;
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx ", &begin, &end) == 2) {
            inMapping = std::string(line).find(name) != std::string::npos;  // a mapping's first line
        } else if (inMapping && std::string(line).rfind("Rss:", 0) == 0) {
            kb += std::strtol(line + 4, nullptr, 10);
        }
    }
    std::fclose(maps);
    return kb;
}

// Pages given back are no longer held, and read as the file's bytes again; a range that is not
// all the file's gives back nothing, and a read file keeps its bytes.
TEST_F(OpenedFile, PagesGivenBackReadAsBeforeAndAreNoLongerHeld) {
    const std::shared_ptr<const FileContents> contents = Open();
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(ReadEveryByte(*contents), original);
    const long held = MappedKb(path);
    contents->GiveBackPages(contents->Data() + contents->Size() - 100, 200);  // runs past the end
    contents->GiveBackPages(contents->Data() - 100, 200);                     // starts before it
    if (contents->IsMapped()) {
        EXPECT_EQ(MappedKb(path), held);
    }
    contents->GiveBackPages(contents->Data() + 1, contents->Size() - 2);
    if (contents->IsMapped()) {
        EXPECT_GE(held, static_cast<long>(kLargeSize / 1024) - 8);
        EXPECT_LE(MappedKb(path), 8) << "two pages at most, at the ends not wholly inside";
    }
    EXPECT_EQ(ReadEveryByte(*contents), original);
    EXPECT_TRUE(contents->UnchangedOnDisk());
}
#endif

// Many mapped files at once, each guarded on its own: a cut of one damages that one only.
TEST(FileContents, CutOfOneMappedFileLeavesTheOthersSound) {
    ScratchFolder folder;
    std::vector<std::shared_ptr<const FileContents>> files;
    for (int i = 0; i < 8; ++i) {
        const std::string path = folder / ("File" + std::to_string(i) + ".esm");
        WriteAt(path, 0, Pattern(FileContents::MappingThreshold + 4096, static_cast<std::uint8_t>(i)), "wb");
        Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(path);
        ASSERT_TRUE(contents) << ErrorText(contents.Error());
        files.push_back(*std::move(contents));
    }
    fs::resize_file(folder / "File3.esm", 100);
    for (const auto& file : files) ReadEveryByte(*file);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool damaged = i == 3 && files[i]->IsMapped();
        EXPECT_EQ(files[i]->UnchangedOnDisk(), !damaged) << i;
    }
}

struct VersionCase {
    const char* name;
    FileVersion now;
    bool same;
};
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class SameContentCase : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SameContentCase, TellsAChangeByTheSizeAndTimes) {
    const FileVersion opened{1000, 50, 60, true};
    EXPECT_EQ(SameContent(opened, GetParam().now), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SameContentCase,
    ::testing::Values(VersionCase{"Same", {1000, 50, 60, true}, true},
                      VersionCase{"OtherSize", {999, 50, 60, true}, false},
                      VersionCase{"WrittenLater", {1000, 51, 61, true}, false},
                      VersionCase{"WriteTimePutBack", {1000, 50, 61, true}, false},
                      VersionCase{"NameLostByAReplacement", {1000, 50, 61, false}, true},
                      VersionCase{"NameLostAndWritten", {1000, 52, 61, false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef __linux__
// A fault on a mapping nobody guards still ends the process, as it would without the guard.
TEST(FileContentsDeathTest, FaultOutsideAGuardedMappingStillEndsTheProcess) {
    ScratchFolder folder;
    const std::string guarded = folder / "Guarded.esm";
    const std::string plain = folder / "Plain.bin";
    WriteAt(guarded, 0, Pattern(kLargeSize, 1), "wb");
    WriteAt(plain, 0, Pattern(kLargeSize, 2), "wb");
    const Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(guarded);  // the guard is in place
    ASSERT_TRUE(contents) << ErrorText(contents.Error());
    EXPECT_DEATH(
        {
            const int descriptor = ::open(plain.c_str(), O_RDONLY);
            const auto* bytes =
                static_cast<const volatile std::uint8_t*>(::mmap(nullptr, kLargeSize, PROT_READ, MAP_PRIVATE, descriptor, 0));
            if (::ftruncate(::open(plain.c_str(), O_RDWR), 0) == 0) std::fprintf(stderr, "%d\n", bytes[kLargeSize - 1]);
        },
        "");
}
#endif

}  // namespace
