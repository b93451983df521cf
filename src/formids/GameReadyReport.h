// What a game-ready merge did, as plain data for the status line and the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GameReadyReport {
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
    };
    std::vector<Overridden> overridden;
    std::uint32_t recordsAndGroups = 0;  // as the header counts them
};
