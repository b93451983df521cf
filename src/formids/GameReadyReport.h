// What a game-ready merge did, as plain data for the status line, its report and its merge map.
#pragma once

#include "formids/MergeOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GameReadyReport {
    MergeOrder order = MergeOrder::Opening;  // how the sources were ordered
    struct Source {
        std::string name;                  // the file name, as the program spells it
        std::vector<std::string> masters;  // its own, as its header names them (the file's bytes)
    };
    std::vector<Source> sources;       // in the order the merge used
    std::vector<std::string> masters;  // of the merged file, in its order
    std::size_t recordsUnchanged = 0;  // written byte for byte as read
    std::size_t recordsRemapped = 0;   // written with FormIDs that changed
    struct Renumbered {
        std::string source;
        std::uint32_t from;  // FormIDs: as the source spells it, and in the merged file
        std::uint32_t to;
    };
    std::vector<Renumbered> renumbered;
    struct Overridden {
        std::uint32_t recordType;  // as TagValue makes it
        std::uint32_t formId;      // in the merged file
        std::string kept;          // the source whose record the merged file holds
        std::string dropped;
        std::size_t droppedSource;    // an index into sources
        std::uint32_t droppedFormId;  // as the dropped source spells it
    };
    std::vector<Overridden> overridden;
    // Every record the merged file holds, in its order: its source (an index into sources), its
    // type, and its FormID as the source spells it and as the merged file does.
    struct Carried {
        std::size_t source;
        std::uint32_t recordType;
        std::uint32_t from;
        std::uint32_t to;
    };
    std::vector<Carried> carried;
    std::uint32_t recordsAndGroups = 0;  // as the header counts them
};
