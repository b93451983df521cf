#include "formids/FormIdRemap.h"

#include "format/FormId.h"
#include "formids/FileNames.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

inline constexpr const char* EngineMaster = "Oblivion.esm";

constexpr std::size_t BitsPerWord = 64;

// A reference of a file without masters, with index 0 below the plugins' first object ID, to an
// object the file itself holds no record of.
bool IsEngineReference(bool namesNoMaster, const std::vector<std::uint64_t>& lowOwnRecords, std::uint32_t formId) {
    if (!namesNoMaster || ModIndex(formId) != 0 || ObjectId(formId) >= FirstPluginObjectId) return false;
    const std::uint32_t id = ObjectId(formId);
    return ((lowOwnRecords[id / BitsPerWord] >> (id % BitsPerWord)) & 1) == 0;
}

}  // namespace

Expected<FormIdRemap, MergeProblem> FormIdRemap::Build(const std::vector<SourceObjects>& sources,
                                                       const EarlierMerge* earlier) {
    FormIdRemap remap;
    std::unordered_map<std::string, std::size_t> sourceByName;
    for (std::size_t s = 0; s < sources.size(); ++s) sourceByName.try_emplace(FileNameKey(sources[s].file), s);
    const auto sourceNamed = [&](const std::string& name) -> std::optional<std::size_t> {
        const auto found = sourceByName.find(FileNameKey(name));
        if (found == sourceByName.end()) return std::nullopt;
        return found->second;
    };

    bool engineReferenced = false;
    for (const SourceObjects& source : sources) {
        Source& mapped = remap.sources_.emplace_back();
        mapped.ownIndex = static_cast<std::uint32_t>(source.masters.size());
        mapped.namesNoMaster = source.masters.empty();
        // Made at its size: a large source holds a million.
        std::vector<std::uint32_t> ownRecords;
        ownRecords.reserve(static_cast<std::size_t>(std::count_if(
            source.records.begin(), source.records.end(),
            [&](std::uint32_t formId) { return ModIndex(formId) >= mapped.ownIndex; })));
        for (std::uint32_t formId : source.records) {
            if (ModIndex(formId) >= mapped.ownIndex) ownRecords.push_back(ObjectId(formId));
        }
        std::sort(ownRecords.begin(), ownRecords.end());
        ownRecords.erase(std::unique(ownRecords.begin(), ownRecords.end()), ownRecords.end());
        for (std::uint32_t id : ownRecords) mapped.own.Expect(id);
        mapped.own.Prepare();
        if (mapped.namesNoMaster) {
            mapped.lowOwnRecords.assign(FirstPluginObjectId / BitsPerWord, 0);
            for (std::uint32_t id : ownRecords) {
                if (id >= FirstPluginObjectId) continue;
                mapped.lowOwnRecords[id / BitsPerWord] |= std::uint64_t{1} << (id % BitsPerWord);
            }
        }
        for (std::uint32_t formId : source.references) {
            engineReferenced =
                engineReferenced || IsEngineReference(mapped.namesNoMaster, mapped.lowOwnRecords, formId);
        }
    }

    // The engine's objects are Oblivion.esm's, which every load order holds: a merged file that
    // refers to them names it (behaviour.md "Game-ready: one object, one FormID").
    std::vector<SourceMasters> lists;
    if (engineReferenced && !sourceNamed(EngineMaster)) lists.push_back({"", {EngineMaster}});
    for (const SourceObjects& source : sources) lists.push_back({source.file, source.masters});
    Expected<std::vector<std::string>, MergeProblem> merged = MergeMasters(lists);
    if (!merged) return Unexpected(merged.Error());
    if (merged->size() > MostMasters) return Unexpected(TooManyMasters{merged->size(), false});
    remap.masters_ = *std::move(merged);
    const auto targetOf = [&](const std::string& name) {
        Target target;
        target.source = sourceNamed(name);
        for (std::size_t m = 0; m < remap.masters_.size() && !target.source; ++m) {
            if (SameFileName(remap.masters_[m], name)) target.mergedIndex = static_cast<std::uint32_t>(m);
        }
        return target;
    };
    remap.engine_ = targetOf(EngineMaster);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        for (const std::string& master : sources[s].masters) remap.sources_[s].masters.push_back(targetOf(master));
    }

    // Every own object met, the ones some record holds first, then by their source's place in the
    // load order and by object ID: each keeps its ID unless an earlier one has it.
    // Each as one number whose order is that order, so that a million of them sort fast: whether
    // only references name it, its source, its object ID (24 bits).
    struct Object {
        std::uint64_t key;
        bool operator<(const Object& other) const { return key < other.key; }
        std::size_t Owner() const { return static_cast<std::size_t>((key >> 24) & ((std::uint64_t{1} << 39) - 1)); }
        std::uint32_t Id() const { return static_cast<std::uint32_t>(key & 0xFFFFFF); }
    };
    const auto objectOf = [](bool referencedOnly, std::size_t owner, std::uint32_t objectId) {
        return Object{(std::uint64_t{referencedOnly} << 63) | (std::uint64_t{owner} << 24) | objectId};
    };
    std::size_t met = 0;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const auto meet = [&](std::uint32_t formId, bool record) {
            const MergeObject object = remap.Resolve(s, formId);
            if (object.kind != MergeObject::Kind::Own) return;
            const auto [entry, fresh] =
                remap.sources_[object.file].own.TryEmplace(object.objectId, {object.objectId, false});
            entry->defined = entry->defined || record;
            met += fresh ? 1 : 0;
        };
        for (std::uint32_t formId : sources[s].records) meet(formId, true);
        for (std::uint32_t formId : sources[s].references) meet(formId, false);
    }
    std::vector<Object> objects;
    objects.reserve(met);
    for (std::size_t s = 0; s < remap.sources_.size(); ++s) {
        remap.sources_[s].own.ForEach([&](std::uint32_t objectId, const OwnObject& object) {
            objects.push_back(objectOf(!object.defined, s, objectId));
        });
    }
    // Met by source, and by ID where a source's IDs are dense: then in order already, unless some
    // object is only referenced.
    if (!std::is_sorted(objects.begin(), objects.end())) std::sort(objects.begin(), objects.end());
    // The objects an earlier merge held keep their IDs from it; the others claim theirs in turn.
    std::vector<std::optional<std::uint32_t>> keptIds(objects.size());
    std::unordered_map<std::uint32_t, std::size_t> keptBy;  // kept object ID -> place in objects
    std::vector<std::uint32_t> wanted;
    std::vector<std::size_t> wanting;  // the place in objects of each wanted ID
    wanted.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (earlier) keptIds[i] = earlier->ObjectIdOf(sources[objects[i].Owner()].file, objects[i].Id());
        if (!keptIds[i]) {
            wanted.push_back(objects[i].Id());
            wanting.push_back(i);
            continue;
        }
        const auto [other, fresh] = keptBy.try_emplace(*keptIds[i], i);
        if (!fresh) {
            return Unexpected(KeptObjectIdTwice{*keptIds[i], objects[other->second].Id(),
                                                sources[objects[other->second].Owner()].file, objects[i].Id(),
                                                sources[objects[i].Owner()].file});
        }
    }
    static const std::unordered_set<std::uint32_t> kNoneInUse;
    const std::optional<std::vector<std::uint32_t>> claimed =
        AssignObjectIds(wanted, earlier ? earlier->Used() : kNoneInUse);
    if (!claimed) return Unexpected(ObjectIdsNeededUp{});
    std::vector<std::uint32_t> assigned(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (keptIds[i]) assigned[i] = *keptIds[i];
    }
    for (std::size_t w = 0; w < wanting.size(); ++w) assigned[wanting[w]] = (*claimed)[w];
    std::size_t renumbered = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) renumbered += assigned[i] != objects[i].Id() ? 1 : 0;
    remap.renumberings_.reserve(renumbered);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (assigned[i] == objects[i].Id()) continue;
        remap.sources_[objects[i].Owner()].own.Find(objects[i].Id())->mergedId = assigned[i];
        remap.renumberings_.push_back({objects[i].Owner(), objects[i].Id(), assigned[i]});
    }
    const auto bySourceAndId = [](const Renumbering& a, const Renumbering& b) {
        return std::tie(a.source, a.from) < std::tie(b.source, b.from);
    };
    if (!std::is_sorted(remap.renumberings_.begin(), remap.renumberings_.end(), bySourceAndId))
        std::sort(remap.renumberings_.begin(), remap.renumberings_.end(), bySourceAndId);
    return remap;
}

MergeObject FormIdRemap::ResolveTarget(const Target& target, std::uint32_t objectId) const {
    if (target.source) return {MergeObject::Kind::Own, *target.source, objectId, false};
    return {MergeObject::Kind::Master, target.mergedIndex, objectId, false};
}

MergeObject FormIdRemap::Resolve(std::size_t source, std::uint32_t formId) const {
    if (formId == 0) return {};  // behaviour.md "FormIDs the record schema leaves out": none
    const Source& from = sources_[source];
    const std::uint32_t index = ModIndex(formId);
    const std::uint32_t objectId = ObjectId(formId);
    if (IsEngineReference(from.namesNoMaster, from.lowOwnRecords, formId)) return ResolveTarget(engine_, objectId);
    if (index < from.masters.size()) return ResolveTarget(from.masters[index], objectId);
    // An index past the master list: the game takes it for the file's own (behaviour.md
    // "Game-ready: FormIDs past the master list").
    return {MergeObject::Kind::Own, source, objectId, index > from.ownIndex};
}

FormIdRemap::Looked FormIdRemap::Look(const MergeObject& object) const {
    switch (object.kind) {
        case MergeObject::Kind::None:
            return {};
        case MergeObject::Kind::Master:
            return {MakeFormId(static_cast<std::uint32_t>(object.file), object.objectId), false};
        case MergeObject::Kind::Own: {
            const OwnObject* own = sources_[object.file].own.Find(object.objectId);
            if (own == nullptr) return {MakeFormId(OwnIndex(), object.objectId), false};
            return {MakeFormId(OwnIndex(), own->mergedId), own->defined};
        }
    }
    return {};
}

bool FormIdRemap::Defined(std::size_t owner, std::uint32_t objectId) const {
    return Look({MergeObject::Kind::Own, owner, objectId, false}).defined;
}
