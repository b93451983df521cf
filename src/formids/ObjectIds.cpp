#include "formids/ObjectIds.h"

#include <algorithm>

std::optional<std::vector<std::uint32_t>> AssignObjectIds(std::span<const std::uint32_t> wanted,
                                                          const std::unordered_set<std::uint32_t>& inUse) {
    // behaviour.md "Game-ready: renumbering".
    std::uint32_t highest = FirstPluginObjectId - 1;
    for (std::uint32_t id : wanted) highest = std::max(highest, id);
    for (std::uint32_t id : inUse) highest = std::max(highest, id);
    std::uint64_t next = std::uint64_t{highest} + 1;
    std::unordered_set<std::uint32_t> taken = inUse;
    std::vector<std::uint32_t> assigned;
    assigned.reserve(wanted.size());
    for (std::uint32_t id : wanted) {
        if (taken.insert(id).second) {
            assigned.push_back(id);
            continue;
        }
        if (next > LastObjectId) return std::nullopt;
        assigned.push_back(static_cast<std::uint32_t>(next++));
    }
    return assigned;
}
