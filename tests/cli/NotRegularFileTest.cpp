// Devices, FIFOs and folders are refused at once by every command, before anything is read from
// them: /dev/zero would never end, and a FIFO would wait for a writer.
#include "CliRunner.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Selects what the test puts at the input path: a new folder, a new FIFO, or the existing
// /dev/zero in place of a scratch path.
enum class Kind { Folder, Fifo, Device };
struct Case {
    const char* name;
    std::vector<std::string> command;  // before the FILE
    Kind kind;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then show the case's name rather than the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"TreeOfAFolder", {"tree"}, Kind::Folder},
    {"MergeOfAFolder", {"merge", "-o", "merged"}, Kind::Folder},
    {"CheckOfAFolder", {"check"}, Kind::Folder},
#ifndef _WIN32
    {"TreeOfAFifo", {"tree"}, Kind::Fifo},
    {"MergeOfAFifo", {"merge", "-o", "merged"}, Kind::Fifo},
    {"CheckOfAFifo", {"check"}, Kind::Fifo},
    {"TreeOfADevice", {"tree"}, Kind::Device},
    {"MergeOfADevice", {"merge", "-o", "merged"}, Kind::Device},
    {"CheckOfADevice", {"check", "--json"}, Kind::Device},
#endif
};

class NotARegularFile : public testing::TestWithParam<Case> {};

TEST_P(NotARegularFile, IsRefusedAtOnce) {
    const Case& c = GetParam();
    ScratchFolder folder;
    std::string path = folder / "in";
    switch (c.kind) {
        case Kind::Folder:
            std::filesystem::create_directory(path);
            break;
        case Kind::Fifo:
#ifndef _WIN32
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
#endif
            break;
        case Kind::Device:
            path = "/dev/zero";
            break;
    }
    std::vector<std::string> arguments = c.command;
    // Index 2 is the value after -o, so a merge row must keep "merge", "-o", OUTPUT in that order.
    // The output then lands in the scratch folder, not the working directory.
    if (arguments.front() == "merge") arguments[2] = folder / "merged";
    arguments.push_back(path);
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // With --json only the error member is matched, so the path's JSON escaping does not matter;
    // the plain message must include the path.
    const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    const std::string message =
        json ? R"("error":"not a regular file")" : "Cannot open " + path + ": not a regular file";
    EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    if (arguments.front() == "merge") {
        // OUTPUT "merged" has no extension and --master is not given, so a plugin merge would
        // write merged.esp.
        EXPECT_FALSE(std::filesystem::exists(folder / "merged.esp"));
    }
}

// The generator's names become test name suffixes, as in IsRefusedAtOnce/TreeOfAFolder, so each
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Commands, NotARegularFile, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's status line says the same.
TEST(NotARegularFile, WindowSaysSoInItsStatusLine) {
    ScratchFolder folder;
    const std::string path = folder / "in";
    std::filesystem::create_directory(path);
    FormHarness harness;
    harness.Open(path);
    EXPECT_EQ(harness.form->StatusBar1->SimpleText(), "Cannot open " + path + ": not a regular file");
    EXPECT_EQ(harness.form->TreeView1->Items()->Count(), 0);
}

}  // namespace
