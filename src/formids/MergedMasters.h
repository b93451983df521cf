// The masters of a merged file: every master of every source except the sources themselves, in an
// order that keeps every source's own order of its masters.
#pragma once

#include "base/Expected.h"
#include "formids/MergeFailure.h"

#include <string>
#include <vector>

struct SourceMasters {
    std::string file;                  // the source's file name, as other files name it as a master
    std::vector<std::string> masters;  // its masters, in its own order
};

// The merged file's masters, each spelled as first named: among the orders that keep every
// source's order, the one that places Oblivion.esm first, then the names ending in ".esm", and
// among those each master as early as it first appears in the sources, taken in turn. Fails naming
// two files and two masters when two sources order a pair of masters differently.
Expected<std::vector<std::string>, MergeProblem> MergeMasters(const std::vector<SourceMasters>& sources);
