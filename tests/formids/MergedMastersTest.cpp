// The merged file's masters: every source's order kept, the sources themselves left out, and a
// failure that names both files and both masters when two orders disagree.
#include "formids/MergedMasters.h"
#include "messages/ErrorText.h"

#include <gtest/gtest.h>

namespace {

struct MastersCase {
    const char* name;
    std::vector<SourceMasters> sources;
    std::vector<std::string> masters;
    std::optional<MergeProblem> failure;
};

void PrintTo(const MastersCase& c, std::ostream* out) { *out << c.name; }

class MergedMastersCase : public testing::TestWithParam<MastersCase> {};

TEST_P(MergedMastersCase, GivesTheOrderOrTheFailure) {
    const Expected<std::vector<std::string>, MergeProblem> merged = MergeMasters(GetParam().sources);
    if (GetParam().failure) {
        ASSERT_FALSE(merged);
        EXPECT_EQ(merged.Error(), *GetParam().failure);
    } else {
        ASSERT_TRUE(merged) << ErrorText(merged.Error());
        EXPECT_EQ(*merged, GetParam().masters);
    }
}

// clang-format off
const MastersCase kCases[] = {
    {"OneSource", {{"A.esp", {"Oblivion.esm"}}}, {"Oblivion.esm"}, std::nullopt},
    {"SharedMasterOnce", {{"A.esp", {"Oblivion.esm"}}, {"B.esp", {"Oblivion.esm", "X.esm"}}},
     {"Oblivion.esm", "X.esm"}, std::nullopt},
    {"LaterSourcePutsAMasterFirst", {{"A.esp", {"Oblivion.esm"}}, {"B.esp", {"X.esm", "Oblivion.esm"}}},
     {"X.esm", "Oblivion.esm"}, std::nullopt},
    {"UnrelatedMastersByFirstAppearance", {{"A.esp", {"A.esm", "C.esm"}}, {"B.esp", {"B.esm", "C.esm"}}},
     {"A.esm", "B.esm", "C.esm"}, std::nullopt},
    {"SourcesAreNoMasters", {{"Blank.esm", {}}, {"Dependent.esm", {"Blank.esm"}}}, {}, std::nullopt},
    {"ASourceBetweenMastersIsLeftOut",
     {{"A.esp", {"Oblivion.esm", "B.esp"}}, {"B.esp", {"Oblivion.esm", "C.esm"}}},
     {"Oblivion.esm", "C.esm"}, std::nullopt},
    {"OblivionFirstThenMasterFilesWhereTheSourcesLeaveItOpen",
     {{"A.esp", {"Z.esp"}}, {"B.esp", {"Y.esm"}}, {"C.esp", {"W.esp", "oblivion.esm"}}},
     {"Y.esm", "Z.esp", "W.esp", "oblivion.esm"}, std::nullopt},
    {"OblivionFirstWhenFree", {{"A.esp", {"Z.esp"}}, {"B.esp", {"Y.esm"}}, {"C.esp", {"Oblivion.esm"}}},
     {"Oblivion.esm", "Y.esm", "Z.esp"}, std::nullopt},
    {"NamesCompareWithoutCase", {{"A.esp", {"Oblivion.esm"}}, {"b.esp", {"OBLIVION.ESM"}}, {"C.esp", {"a.ESP"}}},
     {"Oblivion.esm"}, std::nullopt},
    {"TwoSourcesDisagree", {{"A.esp", {"X.esm", "Y.esm"}}, {"B.esp", {"Oblivion.esm"}}, {"C.esp", {"Y.esm", "X.esm"}}},
     {}, MastersOrderedTwoWays{"A.esp", "C.esp", "X.esm", "Y.esm"}},
    {"ThreeSourcesCloseACircle", {{"A.esp", {"X.esm", "Y.esm"}}, {"B.esp", {"Y.esm", "Z.esm"}}, {"C.esp", {"Z.esm", "X.esm"}}},
     {}, MastersOrderedInACircle{"A.esp", "X.esm", "Y.esm"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, MergedMastersCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
