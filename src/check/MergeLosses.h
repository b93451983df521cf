// What a merge of a file's groups would leave out: every record the structure holds that no
// record object of its top-level group carries, the objects being those the loaders make
// (LoaderModel). Each top-level group's losses are counted by kind.
#pragma once

#include "check/LoaderModel.h"
#include "check/PluginStructure.h"

#include <cstdint>
#include <vector>

enum class LossKind {
    GroupNotShown,  // the loaders make no node for the group (a label they do not list, or a
                    // group their walk does not meet)
    WorldChildren,  // in a world-children group whose world object was not made
    CellChildren,   // in a cell's children group: a cell's object holds the cell record alone
    TopicChildren,  // in a topic's children group: a topic's object holds the topic alone
    NotFound,       // of the group's type, where the word walk does not find it
    OtherType,      // of another type than the group's, which its loader does not look for
};

struct MergeLoss {
    std::uint32_t topLevelGroup = 0;  // index in PluginStructure::topLevelGroups
    LossKind kind = LossKind::NotFound;
    std::uint64_t count = 0;
    RecordEntry first;  // the first such record in the file
};

// In the order of the groups, and within a group in the order of LossKind.
std::vector<MergeLoss> FindMergeLosses(const PluginStructure& structure, const LoaderModel& loaded);
