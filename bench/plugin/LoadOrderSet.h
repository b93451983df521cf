// A load order to merge game-ready, as a player's is: plugins that share masters, patches of other
// plugins (sources that are masters of others), own objects of the same IDs in every plugin, and
// overrides of the same cells of the shared master with placed objects of their own. The same
// arguments give the same files.
#pragma once

#include <string>
#include <vector>

struct LoadOrderSet {
    std::vector<std::string> plugins;  // to merge, in an opening order unlike the load order
    std::uint64_t bytes = 0;           // of the plugins together
};

// In folder: the shared masters Base.esm and Extra.esm (not merged) and count plugins, every fifth
// a patch of the plugin before it; modification times set in load order.
LoadOrderSet WriteLoadOrderSet(const std::string& folder, int count);
