// How a game-ready merge ordered its sources: the order decides which of two overrides is kept and
// which source keeps its object IDs.
#pragma once

#include <array>
#include <string_view>
#include <utility>

enum class MergeOrder {
    Game,       // as the game loads them
    Opening,    // as they were opened
    LoadOrder,  // as a plugins list beside them says
};

// Each order's name, as the report and the merge map spell it.
inline constexpr std::array<std::pair<MergeOrder, std::string_view>, 3> MergeOrderNames{{
    {MergeOrder::Game, "game"},
    {MergeOrder::Opening, "opening"},
    {MergeOrder::LoadOrder, "load-order"},
}};

constexpr std::string_view MergeOrderName(MergeOrder order) {
    for (const auto& [value, name] : MergeOrderNames) {
        if (value == order) return name;
    }
    return {};
}
