// What "Open File" makes of a file, computed from its bytes: the file loader's walk of the top
// level in words, and the typed and worldspace group loaders' walks of each listed group, step for
// step as they read, so that the record objects come out as theirs do. A merge carries exactly
// these objects' bytes; the check compares them with the structure to tell what a merge loses.
#pragma once

#include "format/ByteSpan.h"

#include <array>
#include <cstdint>
#include <vector>

// A record object: the file's bytes [start, start + 20 + size), the record alone for a typed
// group, a worldspace record with its world-children group for the worldspace group.
struct ModelObject {
    std::uint64_t start = 0;
    std::uint32_t size = 0;
    std::int32_t offset = 0;  // the running byte count the loader shows as its offset
    std::uint64_t End() const { return start + 20 + std::uint64_t{size}; }
};

// One group node and the objects of the nodes below it, in the tree's order.
struct ModelGroup {
    std::uint64_t headerOffset = 0;  // where the group's "GRUP" stands in the file
    std::array<char, 4> label{};     // the listed label; the node reads it and "-Group"
    std::vector<ModelObject> objects;
};

struct LoaderModel {
    int fileNodes = 0;               // one for each header record recognised
    std::vector<ModelGroup> groups;  // in the order the loaders add their nodes
};

LoaderModel ModelLoad(ByteSpan bytes);
