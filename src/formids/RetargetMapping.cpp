#include "formids/RetargetMapping.h"

#include "format/FormId.h"
#include "formids/FileNames.h"
#include "formids/MessageText.h"

namespace {

inline constexpr std::size_t MostMasters = 0xFF;  // the own index must fit the mod index byte

std::optional<std::size_t> FindName(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameFileName(names[i], name)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindSource(const MergeMap& map, const std::string& name) {
    for (std::size_t s = 0; s < map.sources.size(); ++s) {
        if (SameFileName(map.sources[s].name, name)) return s;
    }
    return std::nullopt;
}

std::uint64_t ObjectKey(std::size_t source, std::uint32_t objectId) { return (std::uint64_t{source} << 32) | objectId; }

// The merged source that formId, as source `reader` of the map spells it, points into.
std::optional<std::size_t> SourceOf(const MergeMap& map, std::size_t reader, std::uint32_t formId) {
    const MergeMap::Source& source = map.sources[reader];
    const std::uint32_t index = ModIndex(formId);
    if (index < source.masters.size()) return FindSource(map, source.masters[index]);
    if (index == source.masters.size()) return reader;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> MergedSourcesNamed(const MergeMap& map, const std::vector<std::string>& masters) {
    std::vector<std::string> named;
    for (const std::string& master : masters) {
        if (FindSource(map, master)) named.push_back(master);
    }
    return named;
}

std::optional<RetargetMapping> RetargetMapping::Build(const MergeMap& map, const std::vector<std::string>& masters,
                                                      std::string& failure) {
    RetargetMapping mapping;
    mapping.oldOwnIndex_ = static_cast<std::uint32_t>(masters.size());

    // The merged file in the place of the first merged source named (or where the plugin already
    // names it), the merged file's masters the plugin lacks right before it, every other master
    // kept in its order (behaviour.md "Retarget: masters").
    std::optional<std::uint32_t> mergedIndex;
    const auto placeMerged = [&] {
        if (mergedIndex) return;
        for (const std::string& master : map.masters) {
            if (!FindName(masters, master) && !FindName(mapping.masters_, master)) mapping.masters_.push_back(master);
        }
        mergedIndex = static_cast<std::uint32_t>(mapping.masters_.size());
        mapping.masters_.push_back(map.output);
    };
    if (MergedSourcesNamed(map, masters).empty()) {  // behaviour.md "Retarget: refusals", as the map's faults below
        failure = "it names none of the merged sources as a master, so it needs no retargeting";
        return std::nullopt;
    }
    for (const std::string& master : masters) {
        const std::optional<std::size_t> source = FindSource(map, master);
        if (source || SameFileName(master, map.output)) {
            placeMerged();
            mapping.indices_.push_back({*mergedIndex, source});
            continue;
        }
        mapping.indices_.push_back({static_cast<std::uint32_t>(mapping.masters_.size()), std::nullopt});
        mapping.masters_.push_back(master);
    }
    if (mapping.masters_.size() > MostMasters) {
        failure = "it would name " + std::to_string(mapping.masters_.size()) +
                  " masters, more than a FormID's mod index can tell apart (" + std::to_string(MostMasters) + ")";
        return std::nullopt;
    }
    for (const std::string& master : map.masters)
        mapping.mergedIndices_.push_back(static_cast<std::uint32_t>(*FindName(mapping.masters_, master)));
    mapping.mergedIndices_.push_back(*mergedIndex);
    mapping.mergedOwnIndex_ = static_cast<std::uint32_t>(map.masters.size());

    // Every record the merged file holds names the object it is, in the spelling of the source it
    // came from; the objects of merged sources are what the plugin can point at.
    const auto hold = [&](std::size_t reader, std::uint32_t from, std::uint32_t to) {
        if (ModIndex(to) > map.masters.size()) {
            failure = "the merge map's FormID " + HexText(to, 8) + " names no master of the merged file";
            return false;
        }
        mapping.held_.insert(to);
        const std::optional<std::size_t> source = SourceOf(map, reader, from);
        if (!source) return true;
        const auto [place, fresh] = mapping.merged_.try_emplace(ObjectKey(*source, ObjectId(from)), to);
        if (fresh || place->second == to) return true;
        failure = "the merge map gives the object " + HexText(ObjectId(from), 6) + " of " + map.sources[*source].name +
                  " two FormIDs in the merged file, " + HexText(place->second, 8) + " and " + HexText(to, 8);
        return false;
    };
    for (std::size_t s = 0; s < map.sources.size(); ++s) {
        for (const MergeMap::Changed& record : map.sources[s].changed) {
            if (!hold(s, record.from, record.to)) return std::nullopt;
        }
        for (const MergeMap::Unchanged& record : map.sources[s].unchanged) {
            if (!hold(s, record.formId, record.formId)) return std::nullopt;
        }
    }
    return mapping;
}

RetargetedFormId RetargetMapping::Map(std::uint32_t formId) const {
    using Kind = RetargetedFormId::Kind;
    const std::uint32_t index = ModIndex(formId);
    const std::uint32_t objectId = ObjectId(formId);
    if (formId == 0 || index > oldOwnIndex_) return {formId, Kind::Kept};
    if (index == oldOwnIndex_) return {MakeFormId(static_cast<std::uint32_t>(masters_.size()), objectId), Kind::Kept};
    const Index& to = indices_[index];
    if (!to.source) return {MakeFormId(to.index, objectId), Kind::Kept};
    const auto found = merged_.find(ObjectKey(*to.source, objectId));
    if (found == merged_.end()) {
        const bool meetsAnother = held_.count(MakeFormId(mergedOwnIndex_, objectId)) > 0;
        return {MakeFormId(to.index, objectId), Kind::Dangling, *to.source, meetsAnother};
    }
    const Kind kind = ObjectId(found->second) == objectId ? Kind::Merged : Kind::Renumbered;
    return {MakeFormId(mergedIndices_[ModIndex(found->second)], ObjectId(found->second)), kind, *to.source};
}
