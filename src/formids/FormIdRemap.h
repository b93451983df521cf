// Every source's FormIDs as the merged file must spell them. Each FormID names an object: the file
// that defines it (a master of the merged file, or one of the sources, found by name as the game
// finds masters) and its object ID. A master's object keeps its object ID under the merged file's
// index of that master; every source's object becomes one of the merged file's own, and two
// different objects never meet at one FormID: the later source's is renumbered.
#pragma once

#include "base/Expected.h"
#include "formids/EarlierMerge.h"
#include "formids/IdTable.h"
#include "formids/MergeFailure.h"
#include "formids/MergedMasters.h"
#include "formids/ObjectIds.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SourceObjects {
    std::string file;                        // as other files name it as a master
    std::vector<std::string> masters;        // in the source's own order
    std::vector<std::uint32_t> records;      // the FormID of every record the source holds, as read
    std::vector<std::uint32_t> references;   // every other FormID the merge carries from it, as read
};

// What a FormID read in a source names.
struct MergeObject {
    enum class Kind { None, Master, Own };
    Kind kind = Kind::None;
    std::size_t file = 0;  // Master: the merged file's index of it; Own: the source whose object it is
    std::uint32_t objectId = 0;
    bool pastMasters = false;  // its mod index is past its source's master list
};

// A source's own object that the merged file holds under another object ID.
struct Renumbering {
    std::size_t source;
    std::uint32_t from;  // object IDs
    std::uint32_t to;
};

class FormIdRemap {
public:
    // The merged file's masters and every source's mapping, the sources given in load order;
    // Fails when the sources' master orders disagree or the merged file would need more masters or
    // object IDs than the game can load.
    // With earlier, the map of an earlier merge: every object it held keeps the object ID it had
    // there, and the others take none it used (behaviour.md "Game-ready: keeping an earlier
    // merge's FormIDs").
    static Expected<FormIdRemap, MergeProblem> Build(const std::vector<SourceObjects>& sources,
                                                     const EarlierMerge* earlier = nullptr);

    const std::vector<std::string>& Masters() const { return masters_; }
    // The mod index of the merged file's own records: the number of its masters.
    std::uint32_t OwnIndex() const { return static_cast<std::uint32_t>(masters_.size()); }

    MergeObject Resolve(std::size_t source, std::uint32_t formId) const;
    std::uint32_t Map(const MergeObject& object) const { return Look(object).formId; }
    // Map and, for a source's own object, Defined, from one look-up.
    struct Looked {
        std::uint32_t formId = 0;
        bool defined = false;
    };
    Looked Look(const MergeObject& object) const;
    // formId as read in source `source`, as the merged file spells it; FormID 0 (none) stays 0.
    std::uint32_t Map(std::size_t source, std::uint32_t formId) const { return Map(Resolve(source, formId)); }
    // Whether some source holds a record of that own object of source owner.
    bool Defined(std::size_t owner, std::uint32_t objectId) const;
    // The own objects given another object ID, by source and then by object ID.
    const std::vector<Renumbering>& Renumberings() const { return renumberings_; }

private:
    struct Target {
        std::uint32_t mergedIndex = 0;
        std::optional<std::size_t> source;  // a source whose objects it names
    };
    // An own object met in the sources: the object ID the merged file gives it, and whether some
    // record holds it. In four bytes: a large merge holds a million.
    struct OwnObject {
        std::uint32_t mergedId : 24 = 0;
        bool defined : 1 = false;
    };
    struct Source {
        std::uint32_t ownIndex = 0;  // its own records' mod index
        bool namesNoMaster = false;
        std::vector<Target> masters;             // by the source's mod index
        // For a file without masters: which object IDs below the plugins' first its own records
        // hold, a bit each, as every FormID it names is asked whether it is the engine's.
        std::vector<std::uint64_t> lowOwnRecords;
        IdTable<OwnObject> own;
    };
    MergeObject ResolveTarget(const Target& target, std::uint32_t objectId) const;

    std::vector<std::string> masters_;
    std::vector<Source> sources_;
    Target engine_;  // where the engine's objects are: Oblivion.esm
    std::vector<Renumbering> renumberings_;
};
