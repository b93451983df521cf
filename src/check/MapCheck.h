// A file checked against the map of a merge: whether it names merged sources, so that it must be
// retargeted onto the merged file, and which of its references point at objects the merge
// renumbered.
#pragma once

#include "check/Findings.h"
#include "format/ByteSpan.h"
#include "formids/MergeMap.h"

#include <vector>

// Nothing when the file names no merged source (or is no plugin: its own check says so). The map's
// names are spelled as plugins spell them.
std::vector<Finding> CheckAgainstMap(ByteSpan file, const MergeMap& map);
