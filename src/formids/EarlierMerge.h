// What an earlier merge gave its sources' objects, read from its merge map, for a merge that keeps
// those FormIDs: each object of a source keeps the object ID it had in the earlier merged file, and
// objects new to the merge take none the earlier merge used.
#pragma once

#include "base/Expected.h"
#include "formids/MergeFailure.h"
#include "formids/MergeMap.h"
#include "formids/MergedObjects.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class EarlierMerge {
public:
    // Fails when the map cannot be followed (see MergedObjects). The map's names are spelled as
    // plugins spell them.
    static Expected<EarlierMerge, MergeProblem> Read(MergeMap map);

    // The object ID that the earlier merged file gave the object objectId of the source of that
    // file name, if it held it.
    std::optional<std::uint32_t> ObjectIdOf(std::string_view source, std::uint32_t objectId) const;
    // Every object ID of the earlier merged file's own records.
    const std::unordered_set<std::uint32_t>& Used() const { return used_; }
    // The earlier merged file's objects of its sources, in its map's order.
    const std::vector<MergedObjects::Object>& Objects() const { return objects_.Objects(); }
    const MergeMap& Map() const { return map_; }

private:
    MergeMap map_;
    MergedObjects objects_;
    std::unordered_set<std::uint32_t> used_;
};
