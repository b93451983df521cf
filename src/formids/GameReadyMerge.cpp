#include "formids/GameReadyMerge.h"

#include "format/FormId.h"
#include "format/Layout.h"
#include "format/RecordSchema.h"
#include "formids/FileNames.h"
#include "formids/FormIdRemap.h"
#include "formids/MergedHeader.h"
#include "formids/MessageText.h"
#include "formids/RecordRewrite.h"
#include "formids/SourceStructure.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

namespace {

// One record or group of the merged file: where its bytes come from, and for a group what it
// holds, with its groups and records found by their place so that a later source's meet them.
struct MergedNode {
    std::size_t source;
    const SourceItem* item;
    std::uint32_t label = 0;  // a group's label as the merged file spells it
    std::vector<MergedNode> children;
    std::unordered_map<std::uint64_t, std::size_t> groups;   // by type and label
    std::unordered_map<std::uint64_t, std::size_t> records;  // by type and FormID
};

std::uint64_t PlaceKey(std::uint32_t kind, std::uint32_t value) { return (std::uint64_t{kind} << 32) | value; }

class GameReadyWriter {
public:
    GameReadyWriter(const GameReadyRequest& request, const std::vector<SourceStructure>& sources,
                    const FormIdRemap& remap, const FormIdLocator& locate, GameReadyFile& file)
        : request_(request), sources_(sources), remap_(remap), locate_(locate), file_(file) {}

    // Groups and records of one source's items into node, at every depth.
    void Merge(MergedNode& node, std::size_t source, const std::vector<SourceItem>& items) {
        for (const SourceItem& item : items) {
            if (item.group) {
                const std::int32_t type = GroupTypeOf(item);
                std::uint32_t label = GroupLabelOf(item);
                if (GroupLabelHoldsFormId(type)) label = remap_.Map(source, label);
                const auto [place, fresh] =
                    node.groups.try_emplace(PlaceKey(static_cast<std::uint32_t>(type), label), node.children.size());
                if (fresh) node.children.push_back({source, &item, label, {}, {}, {}});
                Merge(node.children[place->second], source, item.children);
                continue;
            }
            const std::uint32_t type = RecordTypeOf(item);
            const std::uint32_t formId = remap_.Map(source, RecordFormIdOf(item));
            const auto [place, fresh] = node.records.try_emplace(PlaceKey(type, formId), node.children.size());
            if (!fresh) {
                MergedNode& earlier = node.children[place->second];
                if (earlier.source != source) {
                    // The same record overridden by two sources: the one opened later wins, in the
                    // place of the first (behaviour.md "Game-ready: overrides").
                    file_.report.overridden.push_back({type, formId, request_.sources[source].name,
                                                       request_.sources[earlier.source].name, earlier.source,
                                                       RecordFormIdOf(*earlier.item)});
                    earlier.source = source;
                    earlier.item = &item;
                    continue;
                }
                place->second = node.children.size();  // one source with a record twice: both kept, as read
            }
            node.children.push_back({source, &item, 0, {}, {}, {}});
        }
    }

    // Writes node's blocks; adds the bytes written to size.
    bool Write(const MergedNode& node, std::uint64_t& size, std::string& failure) {
        ++file_.report.recordsAndGroups;
        if (!node.item->group) return WriteRecord(node, size, failure);
        const std::size_t headerBlock = file_.blocks.size();
        file_.blocks.emplace_back();
        std::uint64_t groupSize = GroupHeaderSize;
        for (const MergedNode& child : node.children) {
            if (!Write(child, groupSize, failure)) return false;
        }
        if (groupSize > std::numeric_limits<std::uint32_t>::max()) {
            failure = "a merged group would be larger than 4 GB";
            return false;
        }
        std::vector<std::uint8_t>& header =
            file_.storage.emplace_back(node.item->bytes.begin(), node.item->bytes.end());
        StoreUInt32LE(header.data() + GroupSizeOffset, static_cast<std::uint32_t>(groupSize));
        StoreUInt32LE(header.data() + GroupLabelOffset, node.label);
        file_.blocks[headerBlock] = header;
        size += groupSize;
        return true;
    }

    std::uint32_t HighestOwnObjectId() const { return highestOwn_; }
    bool Written(std::size_t source, std::uint32_t objectId) const {
        return writtenRenumbered_.count({source, objectId}) > 0;
    }

private:
    bool WriteRecord(const MergedNode& node, std::uint64_t& size, std::string& failure) {
        const std::size_t source = node.source;
        const FormIdMapping map = [this, source](std::uint32_t formId) { return remap_.Map(source, formId); };
        const std::optional<RewrittenRecord> record =
            RewriteRecord(node.item->bytes, map, locate_, file_.storage, failure);
        if (!record) {
            failure = request_.sources[source].name + ": the record " + RecordTypeTag(RecordTypeOf(*node.item)) + " " +
                      HexText(RecordFormIdOf(*node.item)) + " at byte " + std::to_string(node.item->offset) + ": " +
                      failure;
            return false;
        }
        ++(record->changed ? file_.report.recordsRemapped : file_.report.recordsUnchanged);
        const std::uint32_t read = RecordFormIdOf(*node.item);
        if (ModIndex(read) == sources_[source].header.masters.size() && remap_.Renumbered(source, ObjectId(read)))
            writtenRenumbered_.insert({source, ObjectId(read)});
        const std::uint32_t merged = U32At(record->bytes, RecordFormIdOffset);
        file_.report.carried.push_back({source, RecordTypeOf(*node.item), read, merged});
        if (ModIndex(merged) == remap_.OwnIndex()) highestOwn_ = std::max(highestOwn_, ObjectId(merged));
        file_.blocks.push_back(record->bytes);
        size += record->bytes.size();
        return true;
    }

    const GameReadyRequest& request_;
    const std::vector<SourceStructure>& sources_;
    const FormIdRemap& remap_;
    const FormIdLocator& locate_;
    GameReadyFile& file_;
    std::set<std::pair<std::size_t, std::uint32_t>> writtenRenumbered_;  // own objects, by source
    std::uint32_t highestOwn_ = 0;
};

std::vector<std::string> MasterNames(const SourceStructure& source) {
    std::vector<std::string> names;
    for (const MasterFile& master : source.header.masters) names.emplace_back(master.name);
    return names;
}

std::vector<std::uint32_t> OwnObjectIds(const SourceStructure& source) {
    std::vector<std::uint32_t> ids;
    ForEachRecord(source.top, [&](const SourceItem& record) {
        const std::uint32_t formId = RecordFormIdOf(record);
        if (ModIndex(formId) == source.header.masters.size()) ids.push_back(ObjectId(formId));
    });
    return ids;
}

MergedHeaderFields HeaderFields(const GameReadyRequest& request, const std::vector<SourceStructure>& sources,
                                const FormIdRemap& remap) {
    MergedHeaderFields fields;
    fields.master = request.master;
    fields.author = request.author;
    fields.description = "Merged by Torvex from: ";
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (sources[s].header.version == 1.0f) fields.version = 1.0f;
        fields.description += (s == 0 ? "" : ", ") + request.sources[s].name;
    }
    for (const std::string& name : remap.Masters()) {  // behaviour.md "Game-ready: header"
        MergedMaster& master = fields.masters.emplace_back(MergedMaster{name, 0});
        bool found = false;
        for (const SourceStructure& source : sources) {
            for (const MasterFile& named : source.header.masters) {
                if (found || !SameFileName(named.name, name)) continue;
                master.data = named.data.value_or(0);
                found = true;
            }
        }
    }
    return fields;
}

}  // namespace

std::optional<GameReadyFile> BuildGameReadyFile(const GameReadyRequest& request, const FormIdLocator& locate,
                                                std::string& failure) {
    std::vector<SourceStructure> sources;
    std::vector<SourceObjects> objects;
    for (const GameReadySource& source : request.sources) {
        std::optional<SourceStructure> structure = ReadSourceStructure(source.bytes, failure);
        if (!structure) {
            failure = source.name + ": " + failure;
            return std::nullopt;
        }
        objects.push_back({source.name, MasterNames(*structure), OwnObjectIds(*structure)});
        sources.push_back(std::move(*structure));
    }
    const std::optional<FormIdRemap> remap = FormIdRemap::Build(objects, failure);
    if (!remap) return std::nullopt;

    GameReadyFile file;
    file.blocks.emplace_back();  // the header record, once the counts are known
    GameReadyWriter writer(request, sources, *remap, locate, file);
    for (const GameReadyGroup& group : request.groups) {
        std::optional<MergedNode> top;
        for (std::size_t source : group.sources) {
            for (const SourceItem& item : sources[source].top) {
                if (!item.group || GroupTypeOf(item) != TopLevelGroupType || GroupLabelOf(item) != group.label)
                    continue;
                if (!top) top = MergedNode{source, &item, group.label, {}, {}, {}};
                writer.Merge(*top, source, item.children);
            }
        }
        std::uint64_t size = 0;
        if (top && !writer.Write(*top, size, failure)) return std::nullopt;
    }

    MergedHeaderFields fields = HeaderFields(request, sources, *remap);
    fields.recordCount = file.report.recordsAndGroups;
    fields.nextObjectId = std::max(  // behaviour.md "Game-ready: next object ID"
        FirstPluginObjectId, writer.HighestOwnObjectId() + 1);
    std::optional<std::vector<std::uint8_t>> header = BuildMergedHeader(fields);
    if (!header) {
        failure = "the merged file's header record cannot hold the names of its sources and masters";
        return std::nullopt;
    }
    file.blocks.front() = file.storage.emplace_back(std::move(*header));

    for (std::size_t s = 0; s < sources.size(); ++s)
        file.report.sources.push_back({request.sources[s].name, MasterNames(sources[s])});
    file.report.masters = remap->Masters();
    for (const Renumbering& r : remap->Renumberings()) {
        if (!writer.Written(r.source, r.from)) continue;
        const auto sourceIndex = static_cast<std::uint32_t>(sources[r.source].header.masters.size());
        file.report.renumbered.push_back(
            {request.sources[r.source].name, MakeFormId(sourceIndex, r.from), MakeFormId(remap->OwnIndex(), r.to)});
    }
    return file;
}
