// Every source's FormIDs as the merged file must spell them. A master's object keeps its object ID
// under the merged file's index of that master; a source's own object, and an object of a source
// that is a master of another source, takes the merged file's own index. Own objects of two
// sources that would meet at one FormID are kept apart: the later source's is renumbered.
#pragma once

#include "formids/MergedMasters.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Object IDs below this, under index 0 of a file that names no master, are the engine's own
// objects (the player is 00000014): they mean the same in every file.
inline constexpr std::uint32_t FirstPluginObjectId = 0x800;

struct SourceObjects {
    std::string file;                         // as other files name it as a master
    std::vector<std::string> masters;         // in the source's own order
    std::vector<std::uint32_t> ownObjectIds;  // of the records the source itself defines
};

// A source's own object that the merged file holds under another object ID.
struct Renumbering {
    std::size_t source;
    std::uint32_t from;  // object IDs
    std::uint32_t to;
};

class FormIdRemap {
public:
    // The merged file's masters and every source's mapping; nullopt with failure set when the
    // sources' master orders disagree or the merged file would need more masters or object IDs
    // than a FormID can hold.
    static std::optional<FormIdRemap> Build(const std::vector<SourceObjects>& sources, std::string& failure);

    const std::vector<std::string>& Masters() const { return masters_; }
    // The mod index of the merged file's own records: the number of its masters.
    std::uint32_t OwnIndex() const { return static_cast<std::uint32_t>(masters_.size()); }
    // formId as read in source `source`, as the merged file spells it. FormID 0 (none), the
    // engine's objects, and a FormID whose mod index names no master of its source stay as they
    // are.
    std::uint32_t Map(std::size_t source, std::uint32_t formId) const;
    // Whether the own object objectId of source is given another object ID.
    bool Renumbered(std::size_t source, std::uint32_t objectId) const {
        return sources_[source].renumbered.count(objectId) > 0;
    }
    // The own objects given another object ID, by source and then by object ID.
    const std::vector<Renumbering>& Renumberings() const { return renumberings_; }

private:
    struct Source {
        std::uint32_t ownIndex;  // its own records' mod index
        bool namesNoMaster;
        // By the source's mod index: the merged index, or a source whose own objects it names.
        struct Target {
            std::uint32_t mergedIndex;
            std::optional<std::size_t> source;
        };
        std::vector<Target> masters;
        std::unordered_map<std::uint32_t, std::uint32_t> renumbered;  // own object ID -> merged one
    };
    std::uint32_t MapOwn(std::size_t source, std::uint32_t objectId) const;

    std::vector<std::string> masters_;
    std::vector<Source> sources_;
    std::vector<Renumbering> renumberings_;
};
