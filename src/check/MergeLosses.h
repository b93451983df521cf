// What a merge of a file's groups would leave out: every record the structure holds that no
// record object of its top-level group carries, the objects being those the loaders make of the
// file's bytes (LoaderWalk). Each top-level group's losses are counted by kind.
#pragma once

#include "check/Findings.h"
#include "check/PluginStructure.h"
#include "format/ByteSpan.h"

#include <cstdint>
#include <vector>

// In the order of the groups, and within a group in the order of LossKind.
std::vector<MergeLoss> FindMergeLosses(const PluginStructure& structure, ByteSpan bytes);
