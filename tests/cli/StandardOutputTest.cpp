// Output that cannot be written is a failure of every command, said on standard error.
#include "CliRunner.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> arguments;  // before the FILE; "OUTPUT" stands for a merged file's path
    bool withFile;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"Tree", {"tree"}, true},   {"TreeJson", {"tree", "--json"}, true}, {"Merge", {"merge", "-o", "OUTPUT"}, true},
    {"Check", {"check"}, true}, {"Version", {"--version"}, false},
};

class FullStandardOutput : public testing::TestWithParam<Case> {};

TEST_P(FullStandardOutput, ExitsWithOneAndSaysSo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    ScratchFolder folder;
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments)
        if (argument == "OUTPUT") argument = folder / "out.esp";
    if (GetParam().withFile) arguments.push_back(TestData("oblivion/OOArena.esp"));
    const CliRun run = RunCliWithOutputTo(arguments, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "torvex-cli: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, FullStandardOutput, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
