// The order of a merge's sources: a table of master flags, modification times, plugins lists and
// sources that are masters of others against the order the game would load them in.
#include "formids/LoadOrder.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    const char* name;
    std::vector<LoadOrderSource> sources;  // in the opening order
    SourceOrder order;
    std::optional<std::vector<std::string>> list;
    std::vector<std::size_t> expected;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class LoadOrderCase : public testing::TestWithParam<OrderCase> {};

TEST_P(LoadOrderCase, OrdersTheSourcesAsTheGameLoadsThem) {
    const OrderCase& c = GetParam();
    const Expected<std::vector<std::size_t>, MergeProblem> order =
        OrderSources(c.sources, c.order, c.list ? &*c.list : nullptr);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, c.expected);
}

using S = LoadOrderSource;
constexpr SourceOrder kGame = SourceOrder::Game;
constexpr SourceOrder kOpening = SourceOrder::Opening;

// clang-format off
const OrderCase kCases[] = {
    {"MasterFlagFirst", {S{"A.esp", false, 1, {}}, S{"B.esm", true, 5, {}}}, kGame, {}, {1, 0}},
    {"OldestFirst", {S{"A.esp", false, 9, {}}, S{"B.esp", false, 3, {}}, S{"C.esp", false, 5, {}}}, kGame, {}, {1, 2, 0}},
    {"EqualTimesAsOpened", {S{"B.esp", false, 5, {}}, S{"A.esp", false, 5, {}}}, kGame, {}, {0, 1}},
    {"APatchAfterItsMasterWhateverItsTime",
     {S{"X - Patch.esp", false, 1, {"Oblivion.esm", "x.ESP"}}, S{"X.esp", false, 9, {"Oblivion.esm"}}}, kGame, {}, {1, 0}},
    {"AFlaggedDependentAfterItsUnflaggedMaster",
     {S{"A.esp", false, 1, {}}, S{"B.esm", true, 1, {"A.esp"}}, S{"C.esm", true, 5, {}}}, kGame, {}, {2, 0, 1}},
    {"TimeUnknownForOneOrdersNone", {S{"A.esp", false, 9, {}}, S{"B.esp", false, std::nullopt, {}}}, kGame, {}, {0, 1}},
    {"OpeningOrderKeepsMastersFirst",
     {S{"Patch.esp", false, 1, {"X.esp"}}, S{"B.esm", true, 9, {}}, S{"X.esp", false, 0, {}}}, kOpening, {}, {1, 2, 0}},
    {"AListOverridesTheTimes",
     {S{"A.esp", false, 1, {}}, S{"C.esp", false, 0, {}}, S{"B.esp", false, 9, {}}}, kGame,
     std::vector<std::string>{"b.esp", "Other.esp", "A.esp"}, {2, 0, 1}},
    {"AListKeepsMasterFilesFirstAndMastersBeforeDependents",
     {S{"A.esp", false, 0, {"B.esp"}}, S{"B.esp", false, 0, {}}, S{"M.esm", true, 0, {}}}, kGame,
     std::vector<std::string>{"A.esp", "B.esp", "M.esm"}, {2, 1, 0}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LoadOrderCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadOrder, SourcesThatAreMastersOfEachOtherCannotBeOrdered) {
    const Expected<std::vector<std::size_t>, MergeProblem> order = OrderSources(
        {S{"A.esp", false, 0, {"B.esp"}}, S{"B.esp", false, 0, {"C.esp"}}, S{"C.esp", false, 0, {"A.esp"}},
         S{"D.esp", false, 0, {}}},
        kGame);
    ASSERT_FALSE(order);
    EXPECT_EQ(order.Error(), MergeProblem(SourcesNeedEachOther{{"A.esp", "B.esp", "C.esp"}}));
}

TEST(LoadOrder, AListIsOneNameALineWithoutCommentsOrActiveMarks) {
    EXPECT_EQ(ParseLoadOrderList("\xEF\xBB\xBF# Plugins\r\nOblivion.esm\r\n\r\n*A Mod.esp\n  B.esp \t\n#C.esp\nD.esp"),
              (std::vector<std::string>{"Oblivion.esm", "A Mod.esp", "B.esp", "D.esp"}));
    EXPECT_TRUE(ParseLoadOrderList("").empty());
}

}  // namespace
