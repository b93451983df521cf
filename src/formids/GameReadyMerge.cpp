#include "formids/GameReadyMerge.h"

#include "format/FormId.h"
#include "format/Layout.h"
#include "format/RecordSchema.h"
#include "format/Tags.h"
#include "formids/FileNames.h"
#include "formids/FormIdRemap.h"
#include "formids/MergedHeader.h"
#include "formids/MessageText.h"
#include "formids/RecordRewrite.h"
#include "formids/SourceStructure.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// One record or group of the merged file: where its bytes come from, and for a group what it
// holds, with its groups and records found by their place so that a later source's meet them.
struct MergedNode {
    std::size_t source;  // by load order
    const SourceItem* item;
    std::uint32_t label = 0;  // a group's label, a record's FormID, as the merged file spells them
    std::vector<MergedNode> children;
    std::unordered_map<std::uint64_t, std::size_t> groups;   // by type and label
    std::unordered_map<std::uint64_t, std::size_t> records;  // by type and FormID
};

std::uint64_t PlaceKey(std::uint32_t kind, std::uint32_t value) { return (std::uint64_t{kind} << 32) | value; }

// One key for every object: a master's, or a source's own.
std::uint64_t ObjectKey(const MergeObject& object) {
    const std::uint64_t own = object.kind == MergeObject::Kind::Own ? 1 : 0;
    return (own << 63) | (std::uint64_t{object.file} << 24) | object.objectId;
}

// The children group that follows a record of this type: a world's, a cell's, a topic's.
std::optional<std::int32_t> ChildrenGroupTypeOf(std::uint32_t recordType) {
    if (recordType == TagValue("WRLD")) return WorldChildrenGroupType;
    if (recordType == TagValue("CELL")) return CellChildrenGroupType;
    if (recordType == TagValue("DIAL")) return TopicChildrenGroupType;
    return std::nullopt;
}

bool IsChildrenGroup(std::int32_t groupType) {
    return groupType == WorldChildrenGroupType || groupType == CellChildrenGroupType ||
           groupType == TopicChildrenGroupType;
}

bool Dropped(const GameReadyGroup& group, std::size_t source) {
    return std::find(group.sources.begin(), group.sources.end(), source) != group.sources.end();
}

// The sources read, in load order, with what the merge takes of each.
struct Sources {
    std::vector<const GameReadySource*> given;
    std::vector<SourceStructure> structures;
    std::vector<std::vector<const SourceItem*>> dropped;  // each source's top-level groups merged
    std::vector<std::vector<const SourceItem*>> left;     // and the ones it leaves out

    const std::string& Name(std::size_t s) const { return given[s]->name; }
};

const std::string& GameName(const GameReadySource& source) {
    return source.gameName.empty() ? source.name : source.gameName;
}

std::vector<std::string> MasterNames(const SourceStructure& source) {
    std::vector<std::string> names;
    for (const MasterFile& master : source.header.masters) names.emplace_back(master.name);
    return names;
}

std::string RecordFailure(const std::string& source, const SourceItem& record, const std::string& why) {
    return source + ": the record " + RecordTypeTag(RecordTypeOf(record)) + " " + HexText(RecordFormIdOf(record)) +
           " at byte " + std::to_string(record.offset) + ": " + why;
}

// What the game cannot load: a source that needs itself or the merged file, and two sources of
// one name (behaviour.md "Game-ready: what the game cannot load").
bool Loadable(const GameReadyRequest& request, std::string& failure) {
    std::unordered_map<std::string, std::size_t> names;
    for (std::size_t s = 0; s < request.sources.size(); ++s) {
        const GameReadySource& source = request.sources[s];
        const auto [earlier, fresh] = names.try_emplace(FileNameKey(GameName(source)), s);
        if (!fresh) {
            failure = "two sources have the name " + source.name + " (" + request.sources[earlier->second].name +
                      " and " + source.name + "): the game loads one file of a name";
            return false;
        }
    }
    for (const GameReadySource& source : request.sources) {
        const HeaderRecordRead header = ReadHeaderRecord(source.bytes);
        for (const MasterFile& master : header.header.masters) {
            if (SameFileName(master.name, GameName(source))) {
                failure = source.name + " names itself as a master";
                return false;
            }
            if (!request.output.empty() && SameFileName(master.name, request.output)) {
                failure = source.name + " names the merged file " + request.output + " as a master";
                return false;
            }
        }
    }
    return true;
}

std::optional<Sources> ReadSources(const GameReadyRequest& request, GameReadyReport& report, std::string& failure) {
    std::vector<SourceStructure> opened;
    std::vector<LoadOrderSource> ordering;
    for (const GameReadySource& source : request.sources) {
        std::optional<SourceStructure> structure = ReadSourceStructure(source.bytes, failure);
        if (!structure) {
            failure = source.name + ": " + failure;
            return std::nullopt;
        }
        ordering.push_back({GameName(source), structure->header.master, source.modified, MasterNames(*structure)});
        opened.push_back(std::move(*structure));
    }
    if (!Loadable(request, failure)) return std::nullopt;
    const std::vector<std::string>* list = request.loadOrderList ? &*request.loadOrderList : nullptr;
    const LoadOrder order = OrderSources(ordering, request.order, list);
    if (!order.ok()) {
        failure = order.failure;
        return std::nullopt;
    }
    report.order = request.order == SourceOrder::Opening ? MergeOrder::Opening
                   : list != nullptr                     ? MergeOrder::LoadOrder
                                                         : MergeOrder::Game;
    if (list != nullptr) report.loadOrderList = request.loadOrderListName;

    Sources sources;
    for (std::size_t l = 0; l < order.sources.size(); ++l) {
        const std::size_t s = order.sources[l];
        sources.given.push_back(&request.sources[s]);
        sources.structures.push_back(std::move(opened[s]));
        report.sources.push_back({request.sources[s].name, ordering[s].masters});
        report.reordered = report.reordered || s != l;
        std::vector<const SourceItem*>& dropped = sources.dropped.emplace_back();
        std::vector<const SourceItem*>& left = sources.left.emplace_back();
        for (const SourceItem& item : sources.structures.back().top) {
            if (!item.group || GroupTypeOf(item) != TopLevelGroupType) continue;
            bool taken = false;
            for (const GameReadyGroup& group : request.groups) {
                taken = taken || (group.label == GroupLabelOf(item) && Dropped(group, s));
            }
            (taken ? dropped : left).push_back(&item);
        }
    }
    return sources;
}

// Every FormID of every source the merge needs to know: each record's own, and every one that the
// dropped groups carry (in their records' fields and their groups' labels).
std::optional<std::vector<SourceObjects>> CollectObjects(const Sources& sources, const FormIdLocator& locate,
                                                          std::string& failure) {
    std::vector<SourceObjects> objects;
    std::vector<std::vector<std::uint8_t>> unused;  // no record is changed here
    for (std::size_t s = 0; s < sources.structures.size(); ++s) {
        const SourceStructure& structure = sources.structures[s];
        SourceObjects& source = objects.emplace_back();
        source.file = GameName(*sources.given[s]);
        source.masters = MasterNames(structure);
        ForEachRecord(structure.top, [&](const SourceItem& record) { source.records.push_back(RecordFormIdOf(record)); });
        const FormIdMapping note = [&](std::uint32_t formId) {
            source.references.push_back(formId);
            return formId;
        };
        std::vector<const SourceItem*> open(sources.dropped[s].begin(), sources.dropped[s].end());
        while (!open.empty()) {
            const SourceItem& item = *open.back();
            open.pop_back();
            if (item.group) {
                if (GroupLabelHoldsFormId(GroupTypeOf(item))) source.references.push_back(GroupLabelOf(item));
                for (const SourceItem& child : item.children) open.push_back(&child);
            } else if (!RewriteRecord(item.bytes, note, locate, unused, failure)) {
                failure = RecordFailure(sources.Name(s), item, failure);
                return std::nullopt;
            }
        }
    }
    return objects;
}

class MergedFileWriter {
public:
    MergedFileWriter(const Sources& sources, const FormIdRemap& remap, const FormIdLocator& locate,
                     GameReadyFile& file)
        : sources_(sources), remap_(remap), locate_(locate), file_(file) {}

    // Notes, for every object, the last source in load order with a record of it, and where.
    void NoteLast(std::size_t source, const std::vector<SourceItem>& items, std::uint64_t container) {
        for (const SourceItem& item : items) {
            if (item.group) {
                NoteLast(source, item.children, Within(container, source, item));
            } else {
                last_[ObjectKey(remap_.Resolve(source, RecordFormIdOf(item)))] = {source, container};
            }
        }
    }

    // Groups and records of one source's items into node, at every depth.
    void Merge(MergedNode& node, std::size_t source, const std::vector<SourceItem>& items, std::uint64_t container) {
        for (const SourceItem& item : items) {
            if (item.group) {
                const std::int32_t type = GroupTypeOf(item);
                const std::uint32_t label = MergedLabel(source, item);
                const auto [place, fresh] =
                    node.groups.try_emplace(PlaceKey(static_cast<std::uint32_t>(type), label), node.children.size());
                if (fresh) node.children.push_back({source, &item, label, {}, {}, {}});
                Merge(node.children[place->second], source, item.children, Within(container, source, item));
                continue;
            }
            const std::uint32_t type = RecordTypeOf(item);
            const MergeObject object = remap_.Resolve(source, RecordFormIdOf(item));
            const std::uint32_t formId = remap_.Map(object);
            written_.insert(ObjectKey(object));
            const Last& last = last_.at(ObjectKey(object));
            if (last.source != source && last.container != container) {
                // A later source holds the object's record in another group (a reference moved to
                // another cell): that one is the merged file's (behaviour.md "Game-ready: overrides").
                file_.report.overridden.push_back({type, formId, sources_.Name(last.source), sources_.Name(source),
                                                   source, RecordFormIdOf(item)});
                continue;
            }
            const auto [place, fresh] = node.records.try_emplace(PlaceKey(type, formId), node.children.size());
            if (!fresh) {
                MergedNode& earlier = node.children[place->second];
                if (earlier.source != source) {
                    // The same record overridden by two sources: the later in the load order wins,
                    // in the place of the first (behaviour.md "Game-ready: overrides").
                    file_.report.overridden.push_back({type, formId, sources_.Name(source), sources_.Name(earlier.source),
                                                       earlier.source, RecordFormIdOf(*earlier.item)});
                    earlier.source = source;
                    earlier.item = &item;
                    continue;
                }
                place->second = node.children.size();  // one source with a record twice: both kept, as read
            }
            node.children.push_back({source, &item, formId, {}, {}, {}});
        }
    }

    // The objects of the records the merge leaves out with a source's other groups, once every
    // record written is known: those no written record is, and those whose written record comes
    // from a source earlier in the load order, which the record left out overrides.
    void NoteLeftOut() {
        for (std::size_t s = 0; s < sources_.left.size(); ++s) {
            for (const SourceItem* group : sources_.left[s]) {
                ForEachRecord(group->children, [&](const SourceItem& record) {
                    const std::uint64_t key = ObjectKey(remap_.Resolve(s, RecordFormIdOf(record)));
                    const auto written = last_.find(key);
                    if (written == last_.end() || written->second.source < s) leftOut_.insert(key);
                });
            }
        }
    }

    // Writes node's blocks; adds the bytes written to size. Each children group directly follows
    // its parent record (behaviour.md "Game-ready: children groups").
    bool Write(const MergedNode& node, std::uint64_t& size, std::string& failure) {
        ++file_.report.recordsAndGroups;
        if (!node.item->group) return WriteRecord(node, size, failure);
        const std::size_t headerBlock = file_.blocks.size();
        file_.blocks.emplace_back();
        std::uint64_t groupSize = GroupHeaderSize;
        std::vector<bool> placed(node.children.size(), false);
        for (const MergedNode& child : node.children) {
            if (child.item->group && IsChildrenGroup(GroupTypeOf(*child.item))) continue;
            if (!Write(child, groupSize, failure)) return false;
            const std::optional<std::int32_t> childrenType =
                child.item->group ? std::nullopt : ChildrenGroupTypeOf(RecordTypeOf(*child.item));
            if (!childrenType) continue;
            const auto found = node.groups.find(PlaceKey(static_cast<std::uint32_t>(*childrenType), child.label));
            if (found == node.groups.end() || placed[found->second]) continue;
            placed[found->second] = true;
            if (!Write(node.children[found->second], groupSize, failure)) return false;
        }
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const MergedNode& child = node.children[i];
            if (!child.item->group || !IsChildrenGroup(GroupTypeOf(*child.item)) || placed[i]) continue;
            ++file_.report.childrenWithoutParent;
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
        return written_.count(ObjectKey({MergeObject::Kind::Own, source, objectId, false})) > 0;
    }

private:
    std::uint32_t MergedLabel(std::size_t source, const SourceItem& group) const {
        const std::uint32_t label = GroupLabelOf(group);
        return GroupLabelHoldsFormId(GroupTypeOf(group)) ? remap_.Map(source, label) : label;
    }
    // The place of a group within the merged group container, as one number.
    std::uint64_t Within(std::uint64_t container, std::size_t source, const SourceItem& group) const {
        const std::uint64_t place =
            PlaceKey(static_cast<std::uint32_t>(GroupTypeOf(group)), MergedLabel(source, group));
        return (container ^ place) * 0x100000001B3ull + (place >> 7);
    }

    bool WriteRecord(const MergedNode& node, std::uint64_t& size, std::string& failure) {
        const std::size_t source = node.source;
        const std::uint32_t recordType = RecordTypeOf(*node.item);
        const FormIdMapping map = [&](std::uint32_t formId) {
            const MergeObject object = remap_.Resolve(source, formId);
            Classify(node, recordType, object, formId);
            return remap_.Map(object);
        };
        const std::optional<RewrittenRecord> record = RewriteRecord(node.item->bytes, map, locate_, file_.storage, failure);
        if (!record) {
            failure = RecordFailure(sources_.Name(source), *node.item, failure);
            return false;
        }
        ++(record->changed ? file_.report.recordsRemapped : file_.report.recordsUnchanged);
        const std::uint32_t merged = U32At(record->bytes, RecordFormIdOffset);
        file_.report.carried.push_back({source, recordType, RecordFormIdOf(*node.item), merged});
        if (ModIndex(merged) == remap_.OwnIndex()) highestOwn_ = std::max(highestOwn_, ObjectId(merged));
        file_.blocks.push_back(record->bytes);
        size += record->bytes.size();
        return true;
    }

    // Counts a FormID of a written record that its source's meaning does not reach in the merged
    // file (behaviour.md "Game-ready: references the merge cannot keep").
    void Classify(const MergedNode& node, std::uint32_t recordType, const MergeObject& object, std::uint32_t read) {
        if (object.kind == MergeObject::Kind::None) return;
        if (object.pastMasters) Count(file_.report.pastMasters, node, recordType, read);
        if (object.kind == MergeObject::Kind::Own && !remap_.Defined(object.file, object.objectId)) {
            Count(file_.report.unresolved, node, recordType, read);
        } else if (read != RecordFormIdOf(*node.item) && leftOut_.count(ObjectKey(object)) > 0) {
            Count(file_.report.brokenByPartialMerge, node, recordType, read);
        }
    }

    void Count(std::vector<GameReadyReport::References>& counts, const MergedNode& node, std::uint32_t recordType,
               std::uint32_t read) {
        for (GameReadyReport::References& counted : counts) {
            if (counted.recordType != recordType) continue;
            ++counted.count;
            return;
        }
        counts.push_back({recordType, 1, sources_.Name(node.source), node.label, read});
    }

    const Sources& sources_;
    const FormIdRemap& remap_;
    const FormIdLocator& locate_;
    GameReadyFile& file_;
    std::unordered_set<std::uint64_t> written_;  // every object a written record is, by ObjectKey
    std::unordered_set<std::uint64_t> leftOut_;  // objects only records left out are
    struct Last {
        std::size_t source;
        std::uint64_t container;
    };
    std::unordered_map<std::uint64_t, Last> last_;  // by ObjectKey
    std::uint32_t highestOwn_ = 0;
};

MergedHeaderFields HeaderFields(const GameReadyRequest& request, const Sources& sources, const FormIdRemap& remap) {
    MergedHeaderFields fields;
    fields.master = request.master;
    fields.author = request.author;
    fields.description = "Merged by Torvex from: ";
    for (std::size_t s = 0; s < sources.structures.size(); ++s) {
        if (sources.structures[s].header.version == 1.0f) fields.version = 1.0f;
        fields.description += (s == 0 ? "" : ", ") + sources.Name(s);
    }
    for (const std::string& name : remap.Masters()) {  // behaviour.md "Game-ready: header"
        MergedMaster& master = fields.masters.emplace_back(MergedMaster{name, 0});
        bool found = false;
        for (const SourceStructure& source : sources.structures) {
            for (const MasterFile& named : source.header.masters) {
                if (found || !SameFileName(named.name, name)) continue;
                master.data = named.data.value_or(0);
                found = true;
            }
        }
    }
    return fields;
}

// One above the highest own object ID written and at least the plugins' first, within the 24 bits
// of an object ID: past the last one, the lowest one free (behaviour.md "Game-ready: next object
// ID").
std::optional<std::uint32_t> NextObjectId(const MergedFileWriter& writer, const GameReadyFile& file,
                                          std::uint32_t ownIndex) {
    const std::uint32_t highest = writer.HighestOwnObjectId();
    if (highest < LastObjectId) return std::max(FirstPluginObjectId, highest + 1);
    std::vector<bool> used(LastObjectId + 1, false);
    for (std::size_t b = 1; b < file.blocks.size(); ++b) {
        const ByteSpan block = file.blocks[b];
        if (block.size() >= RecordHeaderSize && U32At(block, 0) != TagValue("GRUP") &&
            ModIndex(U32At(block, RecordFormIdOffset)) == ownIndex)
            used[ObjectId(U32At(block, RecordFormIdOffset))] = true;
    }
    for (std::uint32_t id = FirstPluginObjectId; id <= LastObjectId; ++id) {
        if (!used[id]) return id;
    }
    return std::nullopt;
}

// With an earlier merge kept: its objects that no record written holds are gone, and the next object
// ID stays above every ID it used, so that a new object never takes the ID a save game knows for
// one of those (behaviour.md "Game-ready: keeping an earlier merge's FormIDs").
void NoteEarlierMerge(const EarlierMerge& earlier, std::uint32_t ownIndex, std::optional<std::uint32_t>& next,
                      GameReadyReport& report) {
    std::unordered_set<std::uint32_t> written;
    for (const GameReadyReport::Carried& record : report.carried) written.insert(record.to);
    for (const MergedObjects::Object& object : earlier.Objects()) {
        if (written.count(MakeFormId(ownIndex, ObjectId(object.formId))) == 0)
            report.gone.push_back({earlier.Map().sources[object.source].name, object.type, object.formId});
    }
    std::uint32_t highest = 0;
    for (std::uint32_t id : earlier.Used()) highest = std::max(highest, id);
    if (next && highest >= *next && highest < LastObjectId) next = highest + 1;
}

}  // namespace

std::optional<GameReadyFile> BuildGameReadyFile(const GameReadyRequest& request, const FormIdLocator& locate,
                                                std::string& failure) {
    GameReadyFile file;
    const std::optional<Sources> sources = ReadSources(request, file.report, failure);
    if (!sources) return std::nullopt;
    const std::optional<std::vector<SourceObjects>> objects = CollectObjects(*sources, locate, failure);
    if (!objects) return std::nullopt;
    const std::optional<FormIdRemap> remap = FormIdRemap::Build(*objects, failure, request.earlier);
    if (!remap) return std::nullopt;

    file.blocks.emplace_back();  // the header record, once the counts are known
    MergedFileWriter writer(*sources, *remap, locate, file);
    for (std::size_t s = 0; s < sources->dropped.size(); ++s) {
        for (const SourceItem* item : sources->dropped[s]) writer.NoteLast(s, item->children, GroupLabelOf(*item));
    }
    std::vector<std::optional<MergedNode>> tops;
    for (const GameReadyGroup& group : request.groups) {
        std::optional<MergedNode>& top = tops.emplace_back();
        for (std::size_t s = 0; s < sources->dropped.size(); ++s) {
            for (const SourceItem* item : sources->dropped[s]) {
                if (GroupLabelOf(*item) != group.label) continue;
                if (!top) top = MergedNode{s, item, group.label, {}, {}, {}};
                writer.Merge(*top, s, item->children, group.label);
            }
        }
    }
    writer.NoteLeftOut();
    for (const std::optional<MergedNode>& top : tops) {
        std::uint64_t size = 0;
        if (top && !writer.Write(*top, size, failure)) return std::nullopt;
    }

    MergedHeaderFields fields = HeaderFields(request, *sources, *remap);
    fields.recordCount = file.report.recordsAndGroups;
    std::optional<std::uint32_t> next = NextObjectId(writer, file, remap->OwnIndex());
    if (request.earlier) NoteEarlierMerge(*request.earlier, remap->OwnIndex(), next, file.report);
    if (!next) {
        failure = "the merged file's own objects use every object ID a FormID holds";
        return std::nullopt;
    }
    fields.nextObjectId = *next;
    std::optional<std::vector<std::uint8_t>> header = BuildMergedHeader(fields);
    if (!header) {
        failure = "the merged file's header record cannot hold the names of its sources and masters";
        return std::nullopt;
    }
    file.blocks.front() = file.storage.emplace_back(std::move(*header));

    file.report.masters = remap->Masters();
    for (const Renumbering& r : remap->Renumberings()) {
        if (!writer.Written(r.source, r.from)) continue;
        const auto sourceIndex = static_cast<std::uint32_t>(sources->structures[r.source].header.masters.size());
        file.report.renumbered.push_back(
            {sources->Name(r.source), MakeFormId(sourceIndex, r.from), MakeFormId(remap->OwnIndex(), r.to)});
    }
    return file;
}
