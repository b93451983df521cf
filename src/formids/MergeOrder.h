// How a game-ready merge ordered its sources: the order decides which of two overrides is kept and
// which source keeps its object IDs.
#pragma once

enum class MergeOrder {
    Game,       // as the game loads them
    Opening,    // as they were opened
    LoadOrder,  // as a plugins list beside them says
};
