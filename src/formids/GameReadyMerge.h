// The game-ready merge: the dropped top-level groups of the sources with everything they hold at
// every depth, groups of the same place merged, every FormID spelled as the merged file's masters
// want it, under a header built from the sources. Plain data in, the file's bytes out.
#pragma once

#include "format/ByteSpan.h"
#include "formids/FormIdLocator.h"
#include "formids/GameReadyReport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameReadySource {
    std::string name;  // the file name, as other files name it as a master
    ByteSpan bytes;    // the whole file
};

// A top-level group of the merged file: the record type it holds (as TagValue makes it) and the
// sources whose groups of that type go into it.
struct GameReadyGroup {
    std::uint32_t label;
    std::vector<std::size_t> sources;
};

struct GameReadyRequest {
    std::vector<GameReadySource> sources;  // in the order they were opened: a later one wins
    std::vector<GameReadyGroup> groups;    // in the merged file's order
    bool master = false;
    std::string author;  // the header record's CNAM
};

struct GameReadyFile {
    std::vector<ByteSpan> blocks;  // the file, in order: into the sources' bytes or into storage
    std::vector<std::vector<std::uint8_t>> storage;
    GameReadyReport report;
};

// nullopt with failure set (naming the file where one is to blame) when a source cannot be read,
// the sources' masters cannot be ordered, or the merged file could not hold what it must.
std::optional<GameReadyFile> BuildGameReadyFile(const GameReadyRequest& request, const FormIdLocator& locate,
                                                std::string& failure);
