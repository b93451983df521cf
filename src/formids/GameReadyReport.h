// What a game-ready merge did, as plain data for the status line, its report and its merge map.
#pragma once

#include "format/Tag.h"
#include "formids/MergeOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GameReadyReport {
    MergeOrder order = MergeOrder::Opening;  // what decided the order of the sources
    std::string loadOrderList;               // with LoadOrder: the list's name, as the request gave it
    struct Source {
        std::string name;                  // the file name, as the program spells it
        std::vector<std::string> masters;  // its own, as its header names them (the file's bytes)
    };
    std::vector<Source> sources;  // in the load order the merge used
    bool reordered = false;       // that order is not the opening order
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
        Tag recordType;
        std::uint32_t formId;      // in the merged file
        std::string kept;          // the source whose record the merged file holds
        std::string dropped;
        std::size_t droppedSource;    // an index into sources
        std::uint32_t droppedFormId;  // as the dropped source spells it
    };
    std::vector<Overridden> overridden;
    // Every record the merged file holds, in its order: its source (an index into sources), its
    // type, and its FormID as the source spells it and as the merged file does. A large merge
    // carries a million: 16 bytes each.
    struct Carried {
        std::uint32_t source;
        Tag recordType;
        std::uint32_t from;
        std::uint32_t to;
    };
    std::vector<Carried> carried;
    std::uint32_t recordsAndGroups = 0;  // as the header counts them
    // Children groups (of a world, cell or topic) whose parent record no source holds.
    std::size_t childrenWithoutParent = 0;
    // References of the written records of one record type, with the first of them.
    struct References {
        Tag recordType;
        std::size_t count = 0;
        std::string source;       // of the first
        std::uint32_t record;     // the first's record, in the merged file
        std::uint32_t reference;  // the first, as its source spells it
    };
    // Into records of a source's groups that the merge left out: pointing to nothing now, or to a
    // master's record in place of the source's own.
    std::vector<References> brokenByPartialMerge;
    // To own objects of a source that no record of any source is.
    std::vector<References> unresolved;
    // With a mod index past their source's master list, taken as the source's own objects.
    std::vector<References> pastMasters;
    // Objects of the earlier merge whose FormIDs this one kept that no record of it holds now.
    struct Gone {
        std::string source;    // of the earlier merge, as its map names it
        std::string type;      // of its record there
        std::uint32_t formId;  // in the earlier merged file
    };
    std::vector<Gone> gone;
};
