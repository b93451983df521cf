// The objects a merged file holds, as its merge map tells them: every record it holds names an
// object in the spelling of the source it came from; for the objects that the merge's sources
// define, the FormID the merged file gives them. The retargeting of dependents and a later merge
// that keeps these FormIDs both read a map through this.
#pragma once

#include "base/Expected.h"
#include "formids/MergeFailure.h"
#include "formids/MergeMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The place in the map of the source of that file name (compared as the game compares them).
std::optional<std::size_t> FindMergedSource(const MergeMap& map, std::string_view name);

class MergedObjects {
public:
    struct Object {
        std::size_t source;      // the source that defines it, by its place in the map
        std::uint32_t objectId;  // as that source numbers it
        std::uint32_t formId;    // in the merged file
        std::string type;        // of the first record of it the map lists
    };

    // Fails when a FormID of the map names no master of the merged file, or the map gives one
    // object two FormIDs.
    static Expected<MergedObjects, MergeProblem> Build(const MergeMap& map);

    // The merged file's FormID of the object objectId of source `source`, if it holds that object.
    std::optional<std::uint32_t> Find(std::size_t source, std::uint32_t objectId) const;
    // Whether a record of the merged file has that FormID.
    bool Holds(std::uint32_t formId) const { return held_.count(formId) > 0; }
    // Every FormID of the merged file's records.
    const std::unordered_set<std::uint32_t>& Held() const { return held_; }
    // Every object of the sources that the merged file holds, each once, in the map's order.
    const std::vector<Object>& Objects() const { return objects_; }

private:
    std::vector<Object> objects_;
    std::unordered_map<std::uint64_t, std::size_t> found_;  // by source and object ID: place in objects_
    std::unordered_set<std::uint32_t> held_;
};
