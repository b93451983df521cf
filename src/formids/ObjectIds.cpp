#include "formids/ObjectIds.h"

#include <algorithm>

std::optional<std::vector<std::uint32_t>> AssignObjectIds(std::span<const std::uint32_t> wanted,
                                                          const std::unordered_set<std::uint32_t>& inUse) {
    // behaviour.md "Game-ready: renumbering".
    std::uint32_t highest = FirstPluginObjectId - 1;
    for (std::uint32_t id : wanted) highest = std::max(highest, id);
    for (std::uint32_t id : inUse) highest = std::max(highest, id);
    std::uint64_t next = std::uint64_t{highest} + 1;
    // Past the last ID, the lowest ones that no object wants and none is in use: still none that a
    // reference of a source means.
    // Object IDs are 24 bits: a bit for each is 2 MB, less than a set of a large merge's objects.
    std::vector<bool> meant(std::size_t{LastObjectId} + 1, false);
    for (std::uint32_t id : wanted) meant[id & LastObjectId] = true;
    std::uint32_t lowest = FirstPluginObjectId;
    std::vector<bool> taken(std::size_t{LastObjectId} + 1, false);
    for (std::uint32_t id : inUse) taken[id & LastObjectId] = true;
    std::vector<std::uint32_t> assigned;
    assigned.reserve(wanted.size());
    for (std::uint32_t id : wanted) {
        if (!taken[id & LastObjectId]) {
            taken[id & LastObjectId] = true;
            assigned.push_back(id);
            continue;
        }
        if (next <= LastObjectId) {
            assigned.push_back(static_cast<std::uint32_t>(next++));
            continue;
        }
        while (lowest <= LastObjectId && (meant[lowest] || taken[lowest])) ++lowest;
        if (lowest > LastObjectId) return std::nullopt;
        taken[lowest] = true;
        assigned.push_back(lowest++);
    }
    return assigned;
}
