#include "formids/RetargetMapping.h"

#include "format/FormId.h"
#include "formids/FileNames.h"

namespace {

std::optional<std::size_t> FindName(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameFileName(names[i], name)) return i;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> MergedSourcesNamed(const MergeMap& map, const std::vector<std::string>& masters) {
    std::vector<std::string> named;
    for (const std::string& master : masters) {
        if (FindMergedSource(map, master)) named.push_back(master);
    }
    return named;
}

Expected<RetargetMapping, MergeProblem> RetargetMapping::Build(const MergeMap& map,
                                                               const std::vector<std::string>& masters) {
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
    // behaviour.md "Retarget: refusals", as the map's faults below
    if (MergedSourcesNamed(map, masters).empty()) return Unexpected(NamesNoMergedSource{});
    for (const std::string& master : masters) {
        const std::optional<std::size_t> source = FindMergedSource(map, master);
        if (source || SameFileName(master, map.output)) {
            placeMerged();
            mapping.indices_.push_back({*mergedIndex, source});
            continue;
        }
        mapping.indices_.push_back({static_cast<std::uint32_t>(mapping.masters_.size()), std::nullopt});
        mapping.masters_.push_back(master);
    }
    if (mapping.masters_.size() > MostMasters) return Unexpected(TooManyMasters{mapping.masters_.size(), true});
    for (const std::string& master : map.masters)
        mapping.mergedIndices_.push_back(static_cast<std::uint32_t>(*FindName(mapping.masters_, master)));
    mapping.mergedIndices_.push_back(*mergedIndex);
    mapping.mergedOwnIndex_ = static_cast<std::uint32_t>(map.masters.size());

    Expected<MergedObjects, MergeProblem> objects = MergedObjects::Build(map);
    if (!objects) return Unexpected(objects.Error());
    mapping.objects_ = *std::move(objects);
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
    const std::optional<std::uint32_t> found = objects_.Find(*to.source, objectId);
    if (!found) {
        const bool meetsAnother = objects_.Holds(MakeFormId(mergedOwnIndex_, objectId));
        return {MakeFormId(to.index, objectId), Kind::Dangling, *to.source, meetsAnother};
    }
    const Kind kind = ObjectId(*found) == objectId ? Kind::Merged : Kind::Renumbered;
    return {MakeFormId(mergedIndices_[ModIndex(*found)], ObjectId(*found)), kind, *to.source};
}
