#include "formids/MergedObjects.h"

#include "format/FormId.h"
#include "formids/FileNames.h"

namespace {

std::uint64_t ObjectKey(std::size_t source, std::uint32_t objectId) { return (std::uint64_t{source} << 32) | objectId; }

// The source that defines the object formId names, as source `reader` of the map spells it.
std::optional<std::size_t> DefiningSource(const MergeMap& map, std::size_t reader, std::uint32_t formId) {
    const MergeMap::Source& source = map.sources[reader];
    const std::uint32_t index = ModIndex(formId);
    if (index < source.masters.size()) return FindMergedSource(map, source.masters[index]);
    if (index == source.masters.size()) return reader;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindMergedSource(const MergeMap& map, std::string_view name) {
    for (std::size_t s = 0; s < map.sources.size(); ++s) {
        if (SameFileName(map.sources[s].name, name)) return s;
    }
    return std::nullopt;
}

Expected<MergedObjects, MergeProblem> MergedObjects::Build(const MergeMap& map) {
    MergedObjects objects;
    std::optional<MergeProblem> failure;
    const auto hold = [&](std::size_t reader, const std::string& type, std::uint32_t from, std::uint32_t to) {
        if (ModIndex(to) > map.masters.size()) {
            failure = MapNamesNoMaster{to};
            return false;
        }
        objects.held_.insert(to);
        const std::optional<std::size_t> source = DefiningSource(map, reader, from);
        if (!source) return true;
        const auto [place, fresh] =
            objects.found_.try_emplace(ObjectKey(*source, ObjectId(from)), objects.objects_.size());
        if (fresh) {
            objects.objects_.push_back({*source, ObjectId(from), to, type});
            return true;
        }
        const std::uint32_t earlier = objects.objects_[place->second].formId;
        if (earlier == to) return true;
        failure = MapGivesTwoFormIds{ObjectId(from), map.sources[*source].name, earlier, to};
        return false;
    };
    for (std::size_t s = 0; s < map.sources.size(); ++s) {
        for (const MergeMap::Changed& record : map.sources[s].changed) {
            if (!hold(s, record.type, record.from, record.to)) return Unexpected(std::move(*failure));
        }
        for (const MergeMap::Unchanged& record : map.sources[s].unchanged) {
            if (!hold(s, record.type, record.formId, record.formId)) return Unexpected(std::move(*failure));
        }
    }
    return objects;
}

std::optional<std::uint32_t> MergedObjects::Find(std::size_t source, std::uint32_t objectId) const {
    const auto found = found_.find(ObjectKey(source, objectId));
    if (found == found_.end()) return std::nullopt;
    return objects_[found->second].formId;
}
