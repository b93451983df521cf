// The order in which the game loads a merge's sources, which decides which of two overrides of one
// record wins (the later) and which of two colliding objects keeps its object ID (the earlier).
#pragma once

#include "base/Expected.h"
#include "formids/MergeFailure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SourceOrder {
    Game,     // master-flagged files first, then by a plugins list or modification time
    Opening,  // as the files were opened
};

struct LoadOrderSource {
    std::string name;                      // as masters and plugins lists name it
    bool masterFlag = false;               // the header record's master flag
    std::optional<std::int64_t> modified;  // seconds; unknown sorts as equal to every other
    std::vector<std::string> masters;      // the masters its header names
};

// The positions of the sources in the opening order, in load order: every source after each
// source that is one of its masters (SourcesNeedEachOther when that cannot be); among those free to come next, the
// first by the rule of `order`, then by the opening order. With a list (plugins named one a line),
// the list's position takes the place of the modification time; sources it does not name follow
// those it names, in the opening order. Without the time of every source known, none is used.
Expected<std::vector<std::size_t>, MergeProblem> OrderSources(const std::vector<LoadOrderSource>& sources,
                                                              SourceOrder order,
                                                              const std::vector<std::string>* list = nullptr);

// The plugin names of a plugins list as mod managers write it (loadorder.txt) and the game reads
// it (Plugins.txt): one a line, blank lines and lines starting with '#' left out, the marker '*'
// of an active plugin taken off; each name as the list's bytes spell it.
std::vector<std::string> ParseLoadOrderList(std::string_view text);
