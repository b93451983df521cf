#include "formids/EarlierMerge.h"

#include "format/FormId.h"

Expected<EarlierMerge, MergeProblem> EarlierMerge::Read(MergeMap map) {
    Expected<MergedObjects, MergeProblem> objects = MergedObjects::Build(map);
    if (!objects) return Unexpected(objects.Error());
    EarlierMerge earlier;
    const auto ownIndex = static_cast<std::uint32_t>(map.masters.size());
    for (std::uint32_t formId : objects->Held()) {
        if (ModIndex(formId) == ownIndex) earlier.used_.insert(ObjectId(formId));
    }
    earlier.map_ = std::move(map);
    earlier.objects_ = std::move(*objects);
    return earlier;
}

std::optional<std::uint32_t> EarlierMerge::ObjectIdOf(std::string_view source, std::uint32_t objectId) const {
    const std::optional<std::size_t> place = FindMergedSource(map_, source);
    if (!place) return std::nullopt;
    const std::optional<std::uint32_t> formId = objects_.Find(*place, objectId);
    // An object of a source is always one of the merged file's own.
    if (!formId || ModIndex(*formId) != map_.masters.size()) return std::nullopt;
    return ObjectId(*formId);
}
