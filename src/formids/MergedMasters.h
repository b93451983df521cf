// The masters of a merged file: every master of every source except the sources themselves, in an
// order that keeps every source's own order of its masters.
#pragma once

#include <string>
#include <vector>

struct SourceMasters {
    std::string file;                  // the source's file name, as other files name it as a master
    std::vector<std::string> masters;  // its masters, in its own order
};

struct MergedMasters {
    std::vector<std::string> masters;  // in the merged file's order, each spelled as first named
    std::string failure;               // empty on success; otherwise why no order exists
    bool ok() const { return failure.empty(); }
};

// Among the orders that keep every source's order, the one that places Oblivion.esm first, then
// the names ending in ".esm", and among those each master as early as it first appears in the
// sources, taken in turn. Fails naming two files and two masters when
// two sources order a pair of masters differently.
MergedMasters MergeMasters(const std::vector<SourceMasters>& sources);
