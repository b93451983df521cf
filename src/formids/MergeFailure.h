// Why the game-ready merge, or the retargeting of a plugin against a merge map, cannot be done: one
// typed problem holding the numbers and names that tell it, with the source and the record it
// concerns. messages/ErrorText.h words it; nothing here is English.
#pragma once

#include "format/StructureWalk.h"
#include "format/Tag.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Of format/HeaderRecord.h, which is not included: its HeaderRecord would reach every user of
// the load order and the merge.
enum class HeaderRecordProblem;

// A source's structure.
struct NotAnOblivionFile {
    friend bool operator==(const NotAnOblivionFile&, const NotAnOblivionFile&) = default;
};
struct HeaderRecordBreaks {  // as HeaderRecordRead tells it
    HeaderRecordProblem problem;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t end;
    std::uint64_t fileSize;
    friend bool operator==(const HeaderRecordBreaks&, const HeaderRecordBreaks&) = default;
};
struct LayoutBreaks {
    WalkStep step;  // the walk's Break
    friend bool operator==(const LayoutBreaks&, const LayoutBreaks&) = default;
};
struct RecordOutsideGroup {  // which would be left out without a word
    std::uint64_t offset;
    Tag type;
    friend bool operator==(const RecordOutsideGroup&, const RecordOutsideGroup&) = default;
};

// A record's data.
struct CompressedDataOversized {
    std::uint32_t declared;
    friend bool operator==(const CompressedDataOversized&, const CompressedDataOversized&) = default;
};
struct CompressedDataUnreadable {
    friend bool operator==(const CompressedDataUnreadable&, const CompressedDataUnreadable&) = default;
};

// What the game cannot load (behaviour.md "Game-ready: what the game cannot load").
struct TwoSourcesOneName {
    std::string first;
    std::string second;
    friend bool operator==(const TwoSourcesOneName&, const TwoSourcesOneName&) = default;
};
struct NamesItselfAsMaster {
    std::string source;
    friend bool operator==(const NamesItselfAsMaster&, const NamesItselfAsMaster&) = default;
};
struct NamesMergedFileAsMaster {
    std::string source;
    std::string output;
    friend bool operator==(const NamesMergedFileAsMaster&, const NamesMergedFileAsMaster&) = default;
};
struct SourcesNeedEachOther {
    std::vector<std::string> sources;  // in the order given
    friend bool operator==(const SourcesNeedEachOther&, const SourcesNeedEachOther&) = default;
};

// The order of the masters.
struct MastersOrderedTwoWays {  // first names x before y, second y before x
    std::string first;
    std::string second;
    std::string x;
    std::string y;
    friend bool operator==(const MastersOrderedTwoWays&, const MastersOrderedTwoWays&) = default;
};
struct MastersOrderedInACircle {  // source names x before y, the other sources' orders y before x
    std::string source;
    std::string x;
    std::string y;
    friend bool operator==(const MastersOrderedInACircle&, const MastersOrderedInACircle&) = default;
};
struct MastersUnorderable {
    friend bool operator==(const MastersUnorderable&, const MastersUnorderable&) = default;
};
struct TooManyMasters {
    std::size_t count;
    bool retargeted;  // the retargeted plugin would name them, not a merged file
    friend bool operator==(const TooManyMasters&, const TooManyMasters&) = default;
};

// The merge map of an earlier merge, or the one a plugin is retargeted against.
struct MapNamesNoMaster {
    std::uint32_t formId;
    friend bool operator==(const MapNamesNoMaster&, const MapNamesNoMaster&) = default;
};
struct MapGivesTwoFormIds {
    std::uint32_t objectId;
    std::string source;
    std::uint32_t first;
    std::uint32_t second;
    friend bool operator==(const MapGivesTwoFormIds&, const MapGivesTwoFormIds&) = default;
};
struct KeptObjectIdTwice {
    std::uint32_t objectId;  // the one the earlier merge's map gives both
    std::uint32_t firstObject;
    std::string firstSource;
    std::uint32_t secondObject;
    std::string secondSource;
    friend bool operator==(const KeptObjectIdTwice&, const KeptObjectIdTwice&) = default;
};

// What the written file could not hold.
struct ObjectIdsNeededUp {  // more own objects than object IDs
    friend bool operator==(const ObjectIdsNeededUp&, const ObjectIdsNeededUp&) = default;
};
struct ObjectIdsUsedUp {  // no next object ID left after the merged file's own
    friend bool operator==(const ObjectIdsUsedUp&, const ObjectIdsUsedUp&) = default;
};
struct MergedGroupOver4GB {
    std::int32_t groupType;
    std::uint32_t label;  // as the merged file spells it
    friend bool operator==(const MergedGroupOver4GB&, const MergedGroupOver4GB&) = default;
};
struct RetargetedGroupOver4GB {
    std::uint64_t offset;  // of its header in the plugin
    friend bool operator==(const RetargetedGroupOver4GB&, const RetargetedGroupOver4GB&) = default;
};
struct HeaderCannotHoldNames {
    bool retargeted;
    friend bool operator==(const HeaderCannotHoldNames&, const HeaderCannotHoldNames&) = default;
};

// A plugin that needs no retargeting.
struct NamesNoMergedSource {
    friend bool operator==(const NamesNoMergedSource&, const NamesNoMergedSource&) = default;
};

using MergeProblem =
    std::variant<NotAnOblivionFile, HeaderRecordBreaks, LayoutBreaks, RecordOutsideGroup, CompressedDataOversized,
                 CompressedDataUnreadable, TwoSourcesOneName, NamesItselfAsMaster,
                 NamesMergedFileAsMaster, SourcesNeedEachOther, MastersOrderedTwoWays, MastersOrderedInACircle,
                 MastersUnorderable, TooManyMasters, MapNamesNoMaster, MapGivesTwoFormIds, KeptObjectIdTwice,
                 ObjectIdsNeededUp, ObjectIdsUsedUp, MergedGroupOver4GB, RetargetedGroupOver4GB, HeaderCannotHoldNames,
                 NamesNoMergedSource>;

// A record, by its type and FormID as its source spells them and its header's byte in the source.
struct RecordPlace {
    Tag type;
    std::uint32_t formId;
    std::uint64_t offset;
    friend bool operator==(const RecordPlace&, const RecordPlace&) = default;
};

struct MergeFailure {
    MergeProblem problem;
    std::string source;                 // the file it concerns; empty: the merge as a whole
    std::optional<RecordPlace> record;  // the record of source it concerns
    friend bool operator==(const MergeFailure&, const MergeFailure&) = default;
};
