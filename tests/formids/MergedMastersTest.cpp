// The merged file's masters: every source's order kept, the sources themselves left out, and a
// failure that names both files and both masters when two orders disagree.
#include "formids/MergedMasters.h"

#include <gtest/gtest.h>

namespace {

struct MastersCase {
    const char* name;
    std::vector<SourceMasters> sources;
    std::vector<std::string> masters;
    std::string failure;
};

void PrintTo(const MastersCase& c, std::ostream* out) { *out << c.name; }

class MergedMastersCase : public testing::TestWithParam<MastersCase> {};

TEST_P(MergedMastersCase, GivesTheOrderOrTheFailure) {
    const MergedMasters merged = MergeMasters(GetParam().sources);
    EXPECT_EQ(merged.masters, GetParam().masters);
    EXPECT_EQ(merged.failure, GetParam().failure);
}

// clang-format off
const MastersCase kCases[] = {
    {"OneSource", {{"A.esp", {"Oblivion.esm"}}}, {"Oblivion.esm"}, ""},
    {"SharedMasterOnce", {{"A.esp", {"Oblivion.esm"}}, {"B.esp", {"Oblivion.esm", "X.esm"}}},
     {"Oblivion.esm", "X.esm"}, ""},
    {"LaterSourcePutsAMasterFirst", {{"A.esp", {"Oblivion.esm"}}, {"B.esp", {"X.esm", "Oblivion.esm"}}},
     {"X.esm", "Oblivion.esm"}, ""},
    {"UnrelatedMastersByFirstAppearance", {{"A.esp", {"A.esm", "C.esm"}}, {"B.esp", {"B.esm", "C.esm"}}},
     {"A.esm", "B.esm", "C.esm"}, ""},
    {"SourcesAreNoMasters", {{"Blank.esm", {}}, {"Dependent.esm", {"Blank.esm"}}}, {}, ""},
    {"ASourceBetweenMastersIsLeftOut",
     {{"A.esp", {"Oblivion.esm", "B.esp"}}, {"B.esp", {"Oblivion.esm", "C.esm"}}},
     {"Oblivion.esm", "C.esm"}, ""},
    {"OblivionFirstThenMasterFilesWhereTheSourcesLeaveItOpen",
     {{"A.esp", {"Z.esp"}}, {"B.esp", {"Y.esm"}}, {"C.esp", {"W.esp", "oblivion.esm"}}},
     {"Y.esm", "Z.esp", "W.esp", "oblivion.esm"}, ""},
    {"OblivionFirstWhenFree", {{"A.esp", {"Z.esp"}}, {"B.esp", {"Y.esm"}}, {"C.esp", {"Oblivion.esm"}}},
     {"Oblivion.esm", "Y.esm", "Z.esp"}, ""},
    {"NamesCompareWithoutCase", {{"A.esp", {"Oblivion.esm"}}, {"b.esp", {"OBLIVION.ESM"}}, {"C.esp", {"a.ESP"}}},
     {"Oblivion.esm"}, ""},
    {"TwoSourcesDisagree", {{"A.esp", {"X.esm", "Y.esm"}}, {"B.esp", {"Oblivion.esm"}}, {"C.esp", {"Y.esm", "X.esm"}}},
     {}, "A.esp names the master X.esm before Y.esm, but C.esp names Y.esm before X.esm"},
    {"ThreeSourcesCloseACircle", {{"A.esp", {"X.esm", "Y.esm"}}, {"B.esp", {"Y.esm", "Z.esm"}}, {"C.esp", {"Z.esm", "X.esm"}}},
     {}, "A.esp names the master X.esm before Y.esm, but the other sources' orders put Y.esm before X.esm"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, MergedMastersCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
