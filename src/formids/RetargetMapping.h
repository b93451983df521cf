// A plugin that depends on merged sources, as it must be spelled once it depends on the merged
// file instead: its new list of masters, and every FormID it reads moved to that list, objects of
// the merged sources under the merged file's index with the object IDs the merge map gives them.
#pragma once

#include "base/Expected.h"
#include "formids/MergeFailure.h"
#include "formids/MergeMap.h"
#include "formids/MergedObjects.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RetargetedFormId {
    enum class Kind {
        Kept,        // points at the same object as before: another master's, or the plugin's own
        Merged,      // an object of a merged source, under the merged file's index
        Renumbered,  // an object of a merged source that the merge gave another object ID
        Dangling,    // an object of a merged source that the merged file does not hold
    };
    std::uint32_t formId;  // as the retargeted plugin spells it
    Kind kind;
    std::size_t source = 0;     // for the last three: the merged source, by its place in the map
    bool meetsAnother = false;  // dangling: the merged file holds another object under that FormID
};

// The masters of a plugin that are merged sources of the map, in the plugin's order: empty when it
// needs no retargeting.
std::vector<std::string> MergedSourcesNamed(const MergeMap& map, const std::vector<std::string>& masters);

class RetargetMapping {
public:
    // Fails when the plugin names no merged source, the new list would hold more masters than a
    // FormID can tell apart, or the map gives one object two FormIDs.
    static Expected<RetargetMapping, MergeProblem> Build(const MergeMap& map, const std::vector<std::string>& masters);

    // The plugin's new masters, in order.
    const std::vector<std::string>& Masters() const { return masters_; }
    // formId as the plugin reads it, as the retargeted plugin spells it. FormID 0 (none) and a
    // FormID whose mod index names no master stay as they are; a dangling one keeps its object ID
    // under the merged file's index.
    RetargetedFormId Map(std::uint32_t formId) const;

private:
    std::vector<std::string> masters_;
    std::uint32_t oldOwnIndex_ = 0;
    // By the plugin's old mod index: its new index, and the merged source it names, if any.
    struct Index {
        std::uint32_t index;
        std::optional<std::size_t> source;
    };
    std::vector<Index> indices_;
    // By the merged file's mod index: the retargeted plugin's index of that file.
    std::vector<std::uint32_t> mergedIndices_;
    MergedObjects objects_;
    std::uint32_t mergedOwnIndex_ = 0;  // as the merged file spells its own
};
