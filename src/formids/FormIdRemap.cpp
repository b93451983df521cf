#include "formids/FormIdRemap.h"

#include "format/FormId.h"
#include "formids/FileNames.h"

#include <algorithm>
#include <unordered_set>

namespace {

inline constexpr std::uint32_t LastModIndex = 0xFF;
inline constexpr std::uint32_t LastObjectId = 0x00FFFFFF;

template <class Named>
std::optional<std::size_t> FindName(const std::vector<Named>& items, const std::string& name,
                                    const std::string& (*nameOf)(const Named&)) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (SameFileName(nameOf(items[i]), name)) return i;
    }
    return std::nullopt;
}

const std::string& Itself(const std::string& name) { return name; }
const std::string& FileOf(const SourceObjects& source) { return source.file; }

bool IsEngineObject(const SourceObjects& source, std::uint32_t objectId) {
    return source.masters.empty() && objectId < FirstPluginObjectId;
}

}  // namespace

std::optional<FormIdRemap> FormIdRemap::Build(const std::vector<SourceObjects>& sources, std::string& failure) {
    std::vector<SourceMasters> lists;
    for (const SourceObjects& source : sources) lists.push_back({source.file, source.masters});
    MergedMasters merged = MergeMasters(lists);
    if (!merged.ok()) {
        failure = merged.failure;
        return std::nullopt;
    }
    if (merged.masters.size() > LastModIndex) {
        failure = "the merged file would name " + std::to_string(merged.masters.size()) +
                  " masters, more than a FormID's mod index can tell apart (" + std::to_string(LastModIndex) + ")";
        return std::nullopt;
    }

    FormIdRemap remap;
    remap.masters_ = std::move(merged.masters);
    for (const SourceObjects& source : sources) {
        Source& mapped = remap.sources_.emplace_back();
        mapped.ownIndex = static_cast<std::uint32_t>(source.masters.size());
        mapped.namesNoMaster = source.masters.empty();
        for (const std::string& master : source.masters) {
            const std::optional<std::size_t> asSource = FindName(sources, master, FileOf);
            const std::optional<std::size_t> index = FindName(remap.masters_, master, Itself);
            mapped.masters.push_back({static_cast<std::uint32_t>(index.value_or(0)), asSource});
        }
    }

    // Own objects keep their IDs where no earlier source holds the same one; the others take the
    // next free IDs above every own object ID, source by source, in ascending order
    // (behaviour.md "Game-ready: renumbering").
    std::vector<std::vector<std::uint32_t>> owned;
    std::uint32_t highest = 0;
    for (const SourceObjects& source : sources) {
        std::vector<std::uint32_t>& ids = owned.emplace_back();
        for (std::uint32_t id : source.ownObjectIds) {
            if (!IsEngineObject(source, ObjectId(id))) ids.push_back(ObjectId(id));
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        if (!ids.empty()) highest = std::max(highest, ids.back());
    }
    std::unordered_set<std::uint32_t> taken;
    std::uint32_t next = highest + 1;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const bool last = s + 1 == sources.size();  // whose IDs no later source can meet
        for (std::uint32_t id : owned[s]) {
            if (last ? taken.count(id) == 0 : taken.insert(id).second) continue;
            if (next > LastObjectId) {
                failure = "the merged file's own objects would need more object IDs than a FormID holds";
                return std::nullopt;
            }
            remap.sources_[s].renumbered.emplace(id, next);
            remap.renumberings_.push_back({s, id, next});
            ++next;
        }
    }
    return remap;
}

std::uint32_t FormIdRemap::MapOwn(std::size_t source, std::uint32_t objectId) const {
    const auto& renumbered = sources_[source].renumbered;
    const auto found = renumbered.find(objectId);
    return MakeFormId(OwnIndex(), found != renumbered.end() ? found->second : objectId);
}

std::uint32_t FormIdRemap::Map(std::size_t source, std::uint32_t formId) const {
    if (formId == 0) return 0;  // behaviour.md "Game-ready: FormIDs that stay", as below
    const Source& from = sources_[source];
    const std::uint32_t index = ModIndex(formId);
    const std::uint32_t objectId = ObjectId(formId);
    if (from.namesNoMaster && index == 0 && objectId < FirstPluginObjectId) return formId;
    if (index < from.masters.size()) {
        const Source::Target& target = from.masters[index];
        if (target.source) return MapOwn(*target.source, objectId);
        return MakeFormId(target.mergedIndex, objectId);
    }
    if (index == from.ownIndex) return MapOwn(source, objectId);
    return formId;
}
