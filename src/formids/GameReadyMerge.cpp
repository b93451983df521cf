#include "formids/GameReadyMerge.h"

#include "format/FormId.h"
#include "format/Headers.h"
#include "format/RecordSchema.h"
#include "format/Tag.h"
#include "formids/FileNames.h"
#include "formids/FlatTable.h"
#include "formids/IdTable.h"
#include "formids/InOrderOnThreads.h"
#include "formids/FormIdRemap.h"
#include "formids/MergedHeader.h"
#include "formids/RecordRewrite.h"
#include "formids/SourceStructure.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

std::uint64_t PlaceKey(std::uint32_t kind, std::uint32_t value) { return (std::uint64_t{kind} << 32) | value; }

// One key for every object: a master's, or a source's own.
std::uint64_t ObjectKey(const MergeObject& object) {
    const std::uint64_t own = object.kind == MergeObject::Kind::Own ? 1 : 0;
    return (own << 63) | (std::uint64_t{object.file} << 24) | object.objectId;
}

// The children group that follows a record of this type: a world's, a cell's, a topic's.
std::optional<std::int32_t> ChildrenGroupTypeOf(Tag recordType) {
    if (recordType == Tag("WRLD")) return WorldChildrenGroupType;
    if (recordType == Tag("CELL")) return CellChildrenGroupType;
    if (recordType == Tag("DIAL")) return TopicChildrenGroupType;
    return std::nullopt;
}

bool IsChildrenGroup(std::int32_t groupType) {
    return groupType == WorldChildrenGroupType || groupType == CellChildrenGroupType ||
           groupType == TopicChildrenGroupType;
}

// The labels of the groups each source has dropped, by the sources' order in the request.
std::vector<std::vector<Tag>> DroppedLabels(const GameReadyRequest& request) {
    std::vector<std::vector<Tag>> labels(request.sources.size());
    for (const GameReadyGroup& group : request.groups) {
        for (std::size_t source : group.sources) {
            if (source < labels.size()) labels[source].push_back(group.label);
        }
    }
    return labels;
}

// The sources read, in load order, with what the merge takes of each.
struct Sources {
    std::vector<const GameReadySource*> given;
    std::vector<SourceStructure> structures;
    std::vector<std::vector<const SourceItem*>> dropped;  // each source's top-level groups merged
    std::vector<std::vector<const SourceItem*>> left;     // and the ones it leaves out
    // Where each dropped record's FormIDs stand in its data (decompressed where it is compressed),
    // as collecting them found them, so that the writing takes them from there rather than from a
    // second walk of the record's fields. A compressed record's FormIDs as read follow its offsets,
    // so that the plan knows without decompressing it again whether its data changes.
    struct Located {
        std::vector<std::uint32_t> offsets;  // every record's, one record after another
        struct Record {
            std::uint32_t first = 0, count = 0;
        };
        std::vector<Record> records;  // by the record's place in the source's items
    };
    std::vector<Located> located;

    const std::string& Name(std::size_t s) const { return given[s]->name; }
    // A located record's FormIDs, as a locator.
    FormIdLocator LocatedIn(std::size_t s, const SourceItem& record) const {
        const Located& places = located[s];
        const Located::Record at = places.records[static_cast<std::size_t>(&record - structures[s].items.data())];
        const std::uint32_t* offsets = places.offsets.data() + at.first;
        const std::uint32_t count = at.count;
        return [offsets, count](Tag, std::span<const std::uint8_t>, const FormIdVisit& visit) {
            for (std::uint32_t i = 0; i < count; ++i) visit(Tag(), offsets[i]);
        };
    }
    // A located compressed record's FormIDs in its data, as read, in the order of their offsets.
    std::span<const std::uint32_t> ReadIn(std::size_t s, const SourceItem& record) const {
        const Located& places = located[s];
        const Located::Record at = places.records[static_cast<std::size_t>(&record - structures[s].items.data())];
        return {places.offsets.data() + at.first + at.count, at.count};
    }
};

const std::string& GameName(const GameReadySource& source) {
    return source.gameName.empty() ? source.name : source.gameName;
}

std::vector<std::string> MasterNames(const SourceStructure& source) {
    std::vector<std::string> names;
    for (const MasterFile& master : source.header.masters) names.emplace_back(master.name);
    return names;
}

// What the game cannot load: a source that needs itself or the merged file, and two sources of
// one name (behaviour.md "Game-ready: what the game cannot load").
Expected<void, MergeProblem> Loadable(const GameReadyRequest& request, const std::vector<SourceStructure>& opened) {
    std::unordered_map<std::string, std::size_t> names;
    for (std::size_t s = 0; s < request.sources.size(); ++s) {
        const GameReadySource& source = request.sources[s];
        const auto [earlier, fresh] = names.try_emplace(FileNameKey(GameName(source)), s);
        if (!fresh) return Unexpected(TwoSourcesOneName{request.sources[earlier->second].name, source.name});
    }
    for (std::size_t s = 0; s < request.sources.size(); ++s) {
        const GameReadySource& source = request.sources[s];
        for (const MasterFile& master : opened[s].header.masters) {
            if (SameFileName(master.name, GameName(source))) return Unexpected(NamesItselfAsMaster{source.name});
            if (!request.output.empty() && SameFileName(master.name, request.output))
                return Unexpected(NamesMergedFileAsMaster{source.name, request.output});
        }
    }
    return {};
}

Unexpected<MergeFailure> Failed(MergeProblem problem, std::string source = {},
                                std::optional<RecordPlace> record = std::nullopt) {
    return Unexpected(MergeFailure{std::move(problem), std::move(source), record});
}

// The structure of every source in the request's order. The sources are read on threads in slices
// of about StructureSliceBytes, so that many small sources are read side by side, and taken in
// order: the source named when one cannot be read is the first such.
Expected<std::vector<SourceStructure>, MergeFailure> ReadStructures(const GameReadyRequest& request) {
    constexpr std::size_t StructureSliceBytes = std::size_t{1} << 20;
    std::vector<std::size_t> bounds{0};
    for (std::size_t s = 0, bytes = 0; s < request.sources.size(); ++s) {
        bytes += request.sources[s].bytes.size();
        if (bytes < StructureSliceBytes && s + 1 < request.sources.size()) continue;
        bounds.push_back(s + 1);
        bytes = 0;
    }
    struct Read {
        std::vector<SourceStructure> structures;
        std::optional<MergeProblem> problem;  // of the source after the ones read
    };
    const auto read = [&](std::size_t slice) {
        Read done;
        for (std::size_t s = bounds[slice]; s < bounds[slice + 1] && !done.problem; ++s) {
            Expected<SourceStructure, MergeProblem> structure = ReadSourceStructure(request.sources[s].bytes);
            if (structure) {
                done.structures.push_back(std::move(*structure));
            } else {
                done.problem = structure.Error();
            }
        }
        return done;
    };
    std::vector<SourceStructure> opened;
    opened.reserve(request.sources.size());
    std::optional<MergeFailure> failure;
    const auto take = [&](Read slice) {
        for (SourceStructure& structure : slice.structures) opened.push_back(std::move(structure));
        if (slice.problem)
            failure = MergeFailure{std::move(*slice.problem), request.sources[opened.size()].name, std::nullopt};
        return !failure;
    };
    if (!InOrderOnThreads(bounds.size() - 1, read, take)) return Unexpected(std::move(*failure));
    return opened;
}

Expected<Sources, MergeFailure> ReadSources(const GameReadyRequest& request, GameReadyReport& report) {
    Expected<std::vector<SourceStructure>, MergeFailure> structures = ReadStructures(request);
    if (!structures) return Unexpected(structures.Error());
    std::vector<SourceStructure>& opened = *structures;
    std::vector<LoadOrderSource> ordering;
    ordering.reserve(opened.size());
    for (std::size_t s = 0; s < opened.size(); ++s) {
        const GameReadySource& source = request.sources[s];
        ordering.push_back({GameName(source), opened[s].header.master, source.modified, MasterNames(opened[s])});
    }
    if (const Expected<void, MergeProblem> loadable = Loadable(request, opened); !loadable) return Failed(loadable.Error());
    const std::vector<std::string>* list = request.loadOrderList ? &*request.loadOrderList : nullptr;
    const Expected<std::vector<std::size_t>, MergeProblem> order = OrderSources(ordering, request.order, list);
    if (!order) return Failed(order.Error());
    report.order = request.order == SourceOrder::Opening ? MergeOrder::Opening
                   : list != nullptr                     ? MergeOrder::LoadOrder
                                                         : MergeOrder::Game;
    if (list != nullptr) report.loadOrderList = request.loadOrderListName;

    const std::vector<std::vector<Tag>> labels = DroppedLabels(request);
    Sources sources;
    for (std::size_t l = 0; l < order->size(); ++l) {
        const std::size_t s = (*order)[l];
        sources.given.push_back(&request.sources[s]);
        sources.structures.push_back(std::move(opened[s]));
        report.sources.push_back({request.sources[s].name, std::move(ordering[s].masters)});
        report.reordered = report.reordered || s != l;
        std::vector<const SourceItem*>& dropped = sources.dropped.emplace_back();
        std::vector<const SourceItem*>& left = sources.left.emplace_back();
        for (const SourceItem& item : sources.structures.back().top) {
            if (!IsGroup(item) || GroupTypeOf(item) != TopLevelGroupType) continue;
            const bool taken = std::find(labels[s].begin(), labels[s].end(), Tag(GroupLabelOf(item))) != labels[s].end();
            (taken ? dropped : left).push_back(&item);
        }
    }
    return sources;
}

// Every FormID of every source the merge needs to know: each record's own, and every one that the
// dropped groups carry (in their records' fields and their groups' labels). The dropped records of
// every source, in the order they are read, are cut into slices whose FormIDs are found on threads:
// a slice spans as many sources as it takes, so that many small sources are read side by side.
Expected<std::vector<SourceObjects>, MergeFailure> CollectObjects(Sources& sources, const FormIdLocator& locate) {
    constexpr std::size_t CollectedSlice = 32768;  // records
    struct Dropped {
        std::size_t source;
        const SourceItem* record;
    };
    std::vector<SourceObjects> objects;
    std::vector<Dropped> records;
    for (std::size_t s = 0; s < sources.structures.size(); ++s) {
        const SourceStructure& structure = sources.structures[s];
        SourceObjects& source = objects.emplace_back();
        source.file = GameName(*sources.given[s]);
        source.masters = MasterNames(structure);
        ForEachRecord(structure.top, [&](const SourceItem& record) { source.records.push_back(RecordFormIdOf(record)); });
        std::vector<const SourceItem*> open(sources.dropped[s].begin(), sources.dropped[s].end());
        while (!open.empty()) {
            const SourceItem& item = *open.back();
            open.pop_back();
            if (IsGroup(item)) {
                if (GroupLabelHoldsFormId(GroupTypeOf(item))) source.references.push_back(GroupLabelOf(item));
                for (const SourceItem& child : item.Children()) open.push_back(&child);
            } else {
                records.push_back({s, &item});
            }
        }
        sources.located.emplace_back().records.resize(structure.items.size());
    }
    struct Collected {
        std::vector<std::uint32_t> references, offsets;
        std::vector<std::uint32_t> referenceCounts, offsetCounts;  // each record's share of them
        const Dropped* failed = nullptr;  // the first record that could not be read, and why
        std::optional<MergeProblem> problem;
    };
    const auto collect = [&](std::size_t slice) {
        Collected collected;
        std::vector<std::vector<std::uint8_t>> unused;  // no record is changed here
        const FormIdMapping note = [&](std::uint32_t formId) {
            collected.references.push_back(formId);
            return formId;
        };
        const FormIdLocator noteWhere = [&](Tag type, std::span<const std::uint8_t> data, const FormIdVisit& visit) {
            // What the visit needs behind one reference, which the visit holds without an
            // allocation for each record.
            const struct {
                std::span<const std::uint8_t> data;
                const FormIdVisit& visit;
                std::vector<std::uint32_t>& offsets;
            } noting{data, visit, collected.offsets};
            locate(type, data, [&noting](Tag field, std::size_t offset) {
                if (Fits(noting.data, offset, 4)) noting.offsets.push_back(static_cast<std::uint32_t>(offset));
                noting.visit(field, offset);
            });
        };
        const std::size_t end = std::min(records.size(), (slice + 1) * CollectedSlice);
        for (std::size_t r = slice * CollectedSlice; r < end && collected.failed == nullptr; ++r) {
            const std::size_t referencesBefore = collected.references.size();
            const std::size_t offsetsBefore = collected.offsets.size();
            const Expected<RewrittenRecord, MergeProblem> read = RewriteRecord(*records[r].record, note, noteWhere, unused);
            collected.referenceCounts.push_back(static_cast<std::uint32_t>(collected.references.size() - referencesBefore));
            collected.offsetCounts.push_back(static_cast<std::uint32_t>(collected.offsets.size() - offsetsBefore));
            // A compressed record's data's FormIDs, past its own: as many as their offsets, none
            // when it cannot be decompressed.
            if (RecordCompressed(*records[r].record)) {
                collected.offsets.insert(collected.offsets.end(), collected.references.begin() + referencesBefore + 1,
                                         collected.references.end());
            }
            if (read) continue;
            collected.failed = &records[r];
            collected.problem = read.Error();
        }
        return collected;
    };
    std::size_t taken = 0;  // records
    std::optional<MergeFailure> failure;
    const auto take = [&](Collected collected) {
        auto reference = collected.references.begin();
        auto offset = collected.offsets.begin();
        for (std::size_t r = 0; r < collected.offsetCounts.size(); ++r) {
            const Dropped& dropped = records[taken++];
            std::vector<std::uint32_t>& references = objects[dropped.source].references;
            references.insert(references.end(), reference, reference + collected.referenceCounts[r]);
            reference += collected.referenceCounts[r];
            Sources::Located& located = sources.located[dropped.source];
            const std::uint32_t count = collected.offsetCounts[r];
            const auto item = static_cast<std::size_t>(dropped.record - sources.structures[dropped.source].items.data());
            located.records[item] = {static_cast<std::uint32_t>(located.offsets.size()), count};
            const std::uint32_t kept = RecordCompressed(*dropped.record) ? 2 * count : count;
            located.offsets.insert(located.offsets.end(), offset, offset + kept);
            offset += kept;
        }
        if (collected.failed != nullptr) {
            const std::size_t s = collected.failed->source;
            failure = MergeFailure{std::move(*collected.problem), sources.Name(s),
                                   sources.structures[s].PlaceOf(*collected.failed->record)};
        }
        return collected.failed == nullptr;
    };
    if (!InOrderOnThreads((records.size() + CollectedSlice - 1) / CollectedSlice, collect, take))
        return Unexpected(std::move(*failure));
    return objects;
}

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

// One record or group of the merged file: where its bytes come from, its place among its parent's
// children, and for a group its children and its size once planned. All of them lie in one array.
struct Node {
    const SourceItem* item;
    std::uint32_t source;  // by load order
    std::uint32_t label;   // a group's label, a record's FormID, as the merged file spells them
    std::uint32_t parent = None;
    std::uint32_t first = None, next = None;  // children, and the next sibling
    std::uint32_t size = 0;                    // a group's, once planned
};

// References of one kind counted, with the place in the file (its records in order) of the first
// of each record type, so that counts made by separate passes join as one pass makes them.
struct ReferenceCounts {
    std::vector<GameReadyReport::References> counts;
    std::vector<std::size_t> firstAt;

    void Count(Tag recordType, std::size_t at, const std::string& source, std::uint32_t record, std::uint32_t read) {
        for (GameReadyReport::References& counted : counts) {
            if (counted.recordType != recordType) continue;
            ++counted.count;
            return;
        }
        counts.push_back({recordType, 1, source, record, read});
        firstAt.push_back(at);
    }
    // Both passes' counts, each record type's first the earlier of the two.
    void Join(const ReferenceCounts& other) {
        for (std::size_t o = 0; o < other.counts.size(); ++o) {
            bool joined = false;
            for (std::size_t c = 0; c < counts.size() && !joined; ++c) {
                if (counts[c].recordType != other.counts[o].recordType) continue;
                counts[c].count += other.counts[o].count;
                if (other.firstAt[o] < firstAt[c]) {
                    const std::size_t count = counts[c].count;
                    counts[c] = other.counts[o];
                    counts[c].count = count;
                    firstAt[c] = other.firstAt[o];
                }
                joined = true;
            }
            if (!joined) {
                counts.push_back(other.counts[o]);
                firstAt.push_back(other.firstAt[o]);
            }
        }
        std::vector<std::size_t> order(counts.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return firstAt[a] < firstAt[b]; });
        ReferenceCounts sorted;
        for (std::size_t i : order) {
            sorted.counts.push_back(counts[i]);
            sorted.firstAt.push_back(firstAt[i]);
        }
        *this = std::move(sorted);
    }
};

struct References {
    ReferenceCounts brokenByPartialMerge, unresolved, pastMasters;
    void Join(const References& other) {
        brokenByPartialMerge.Join(other.brokenByPartialMerge);
        unresolved.Join(other.unresolved);
        pastMasters.Join(other.pastMasters);
    }
};

// Values by the object a FormID names: one table for each file whose objects the sources name.
template <class Value>
class ObjectTable {
public:
    // An object that a value will be made for; all of them before Prepare.
    void Expect(const MergeObject& object) { Table(object).Expect(object.objectId); }
    void Prepare() {
        none_.Prepare();
        for (IdTable<Value>& table : own_) table.Prepare();
        for (IdTable<Value>& table : masters_) table.Prepare();
    }
    std::pair<Value*, bool> TryEmplace(const MergeObject& object, const Value& value) {
        return Table(object).TryEmplace(object.objectId, value);
    }
    const Value* Find(const MergeObject& object) const {
        if (object.kind == MergeObject::Kind::None) return none_.Find(object.objectId);
        const std::vector<IdTable<Value>>& tables = object.kind == MergeObject::Kind::Own ? own_ : masters_;
        return object.file < tables.size() ? tables[object.file].Find(object.objectId) : nullptr;
    }
    Value* Find(const MergeObject& object) { return const_cast<Value*>(std::as_const(*this).Find(object)); }

private:
    IdTable<Value>& Table(const MergeObject& object) {
        if (object.kind == MergeObject::Kind::None) return none_;
        std::vector<IdTable<Value>>& tables = object.kind == MergeObject::Kind::Own ? own_ : masters_;
        if (object.file >= tables.size()) tables.resize(object.file + 1);
        return tables[object.file];
    }

    IdTable<Value> none_;
    std::vector<IdTable<Value>> own_;      // by source
    std::vector<IdTable<Value>> masters_;  // by the merged file's index of the master
};

// The merged file as planned from the sources and the remap: which record of each object is
// written where, laid out, then written.
class PlannedMergeWriter {
public:
    PlannedMergeWriter(const Sources& sources, const FormIdRemap& remap, GameReadyReport& report)
        : sources_(sources), remap_(remap), report_(report) {}

    // Shows the objects of the records in source's dropped groups to the table of objects, before
    // NoteLast, from the FormIDs of all its records as collected (in file order): the bytes are not
    // read again, so a FormID rewritten since reads otherwise in NoteLast than in Merge.
    void Expect(std::size_t source, const std::vector<std::uint32_t>& collected) {
        const std::vector<const SourceItem*>& dropped = sources_.dropped[source];
        std::size_t next = 0;  // dropped is in file order
        std::size_t at = 0;
        for (const SourceItem& item : sources_.structures[source].top) {
            const bool taken = next < dropped.size() && dropped[next] == &item;
            next += taken ? 1 : 0;
            const std::size_t start = at;
            if (IsGroup(item)) {
                ForEachRecord(item.Children(), [&](const SourceItem&) { ++at; });
            } else {
                ++at;
            }
            for (std::size_t r = start; taken && r < at; ++r) objects_.Expect(remap_.Resolve(source, collected[r]));
        }
    }
    void ExpectNoMore() { objects_.Prepare(); }

    // The nodes made at the most there can be, so that a large merge's million never stand in two
    // copies while the array grows: a top-level group for each dropped one, and a node for each
    // item the dropped groups hold.
    void ReserveNodes() {
        std::size_t most = 0;
        const auto itemsBelow = [](const auto& self, std::span<const SourceItem> items) -> std::size_t {
            std::size_t count = items.size();
            for (const SourceItem& item : items) count += IsGroup(item) ? self(self, item.Children()) : 0;
            return count;
        };
        for (const std::vector<const SourceItem*>& dropped : sources_.dropped)
            for (const SourceItem* group : dropped) most += 1 + itemsBelow(itemsBelow, group->Children());
        nodes_.reserve(most);
        lasts_.reserve(most);
    }

    // Notes, for every object, the last source in load order with a record of it, and where.
    void NoteLast(std::size_t source, std::span<const SourceItem> items, std::uint64_t container) {
        for (const SourceItem& item : items) {
            if (IsGroup(item)) {
                NoteLast(source, item.Children(), Within(container, source, item));
            } else {
                Object& object = *objects_.TryEmplace(remap_.Resolve(source, RecordFormIdOf(item)), {}).first;
                object.container = container;
                object.lastSource = static_cast<std::uint32_t>(source);
            }
        }
    }

    // A top-level group of the merged file, first met in source's group.
    std::uint32_t Top(std::size_t source, const SourceItem& group, std::uint32_t label) {
        nodes_.push_back({&group, static_cast<std::uint32_t>(source), label});
        lasts_.push_back(None);
        tops_.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
        return tops_.back();
    }

    // Groups and records of one source's items into node, at every depth.
    void Merge(std::uint32_t node, std::size_t source, std::span<const SourceItem> items, std::uint64_t container) {
        for (const SourceItem& item : items) {
            if (IsGroup(item)) {
                const std::int32_t type = GroupTypeOf(item);
                const std::uint32_t label = MergedLabel(source, item);
                const auto [place, fresh] = groups_.TryEmplace(GroupPlace(node, type, label), 0);
                if (fresh) *place = Append(node, source, item, label);
                Merge(*place, source, item.Children(), Within(container, source, item));
                continue;
            }
            const Tag type = RecordTypeOf(item);
            const MergeObject resolved = remap_.Resolve(source, RecordFormIdOf(item));
            const std::uint32_t formId = remap_.Map(resolved);
            const std::uint64_t key = ObjectKey(resolved);
            Object& object = *objects_.Find(resolved);  // noted, from the FormID the structure read
            if (object.lastSource != source && object.container != container) {
                // A later source holds the object's record in another group (a reference moved to
                // another cell): that one is the merged file's (behaviour.md "Game-ready: overrides").
                report_.overridden.push_back({type, formId, sources_.Name(object.lastSource), sources_.Name(source),
                                              source, RecordFormIdOf(item)});
                continue;
            }
            std::uint32_t* place = PlaceOf(object, key, node, type);
            if (place != nullptr) {
                Node& earlier = nodes_[*place];
                if (earlier.source != source) {
                    // The same record overridden by two sources: the later in the load order wins,
                    // in the place of the first (behaviour.md "Game-ready: overrides").
                    report_.overridden.push_back({type, formId, sources_.Name(source), sources_.Name(earlier.source),
                                                  earlier.source, RecordFormIdOf(*earlier.item)});
                    earlier.source = static_cast<std::uint32_t>(source);
                    earlier.item = &item;
                    continue;
                }
                *place = Append(node, source, item, formId);  // one source with a record twice: both kept, as read
                continue;
            }
            const std::uint32_t added = Append(node, source, item, formId);
            if (object.placed == None) {
                object.placed = added;
            } else {
                *otherPlaces_.TryEmplace(RecordPlace(node, type.Value(), key), added).first = added;
            }
        }
    }

    // The objects of the records the merge leaves out with a source's other groups, once every
    // record written is known: those no written record is, and those whose written record comes
    // from a source earlier in the load order, which the record left out overrides.
    void NoteLeftOut() {
        for (std::size_t s = 0; s < sources_.left.size(); ++s) {
            for (const SourceItem* group : sources_.left[s]) {
                ForEachRecord(group->Children(), [&](const SourceItem& record) {
                    const MergeObject object = remap_.Resolve(s, RecordFormIdOf(record));
                    const Object* written = objects_.Find(object);
                    if (written == nullptr || written->lastSource < s) leftOut_.TryEmplace(ObjectKey(object), true);
                });
            }
        }
    }

    // Lays out the merged file: every node in the order it is written, each group's size, and what
    // the report says of the records; compressed records are rewritten now, as their size may
    // change. Each children group directly follows its parent record (behaviour.md "Game-ready:
    // children groups").
    Expected<void, MergeFailure> Plan() {
        placed_.assign(nodes_.size(), false);
        // Made once: one carried record for each record node, one place in the order for each node.
        report_.carried.reserve(static_cast<std::size_t>(
            std::count_if(nodes_.begin(), nodes_.end(), [](const Node& node) { return !IsGroup(*node.item); })));
        order_.reserve(nodes_.size());
        for (std::uint32_t top : tops_) {
            std::uint64_t size = 0;
            if (Expected<void, MergeFailure> planned = Plan(top, size); !planned) return planned;
        }
        placed_ = {};
        groups_ = decltype(groups_)();  // the writing needs no more than the nodes
        return {};
    }

    // Writes the file: header, then every node in order. Records are rewritten in slices on
    // threads ahead of the writing, which takes the slices in order, so that the bytes and the
    // counts are the same as one pass in order makes them. False when out refuses bytes.
    bool Write(ByteSpan header, GameReadyOutput& out, const std::function<void(ByteSpan)>& readThrough) {
        if (!out.Write(header, false)) return false;
        std::vector<std::size_t> bounds{0};
        while (bounds.back() < order_.size()) bounds.push_back(SliceEnd(bounds.back()));
        const auto rewrite = [&](std::size_t slice) { return Rewrite(bounds[slice], bounds[slice + 1]); };
        const bool written =
            InOrderOnThreads(bounds.size() - 1, rewrite, [&](const Slice& slice) { return WriteSlice(slice, out, readThrough); });
        if (!written) return false;
        planned_.Join(written_);
        report_.brokenByPartialMerge = planned_.brokenByPartialMerge.counts;
        report_.unresolved = planned_.unresolved.counts;
        report_.pastMasters = planned_.pastMasters.counts;
        return true;
    }

    std::uint32_t HighestOwnObjectId() const { return highestOwn_; }
    bool Written(std::size_t source, std::uint32_t objectId) const {
        return objects_.Find(MergeObject{MergeObject::Kind::Own, source, objectId, false}) != nullptr;
    }
    // The tables only the placing of the records reads, let go before the laying out: a large
    // merge's hold a million objects.
    void DonePlacing() {
        objects_ = {};
        otherPlaces_ = decltype(otherPlaces_)();
        lasts_ = {};
    }

private:
    // What the merge knows of an object with records in the dropped groups: the last source in
    // load order with one, the group container it is in there, and the node its record is
    // placed in first.
    struct Object {
        std::uint64_t container = 0;
        std::uint32_t lastSource = 0;
        std::uint32_t placed = None;
    };
    using Place = std::pair<std::uint64_t, std::uint64_t>;

    // A run of nodes in the file's order, written: each one's bytes, in a source or made here.
    struct Piece {
        ByteSpan lasting;                 // a source's bytes, or a compressed record made when planned
        bool fromSource = false;
        std::size_t begin = 0, size = 0;  // else in made
    };
    struct Slice {
        std::vector<std::uint8_t> made;
        std::vector<Piece> pieces;
        std::vector<ByteSpan> read;  // the sources' bytes it read, in runs
        References counts;
        std::size_t remapped = 0, unchanged = 0;
    };
    // Slices of about this many bytes.
    static constexpr std::size_t SliceBytes = std::size_t{4} << 20;

    std::size_t SliceEnd(std::size_t begin) const {
        std::size_t bytes = 0, end = begin;
        while (end < order_.size() && bytes < SliceBytes) bytes += nodes_[order_[end++]].item->Bytes().size();
        return end;
    }

    // The nodes from begin to end in the file's order; reads nothing the writing changes.
    Slice Rewrite(std::size_t begin, std::size_t end) const {
        Slice slice;
        // What is made here is no more than the nodes' bytes as read, and goes into one buffer.
        std::size_t bytes = 0;
        for (std::size_t at = begin; at < end; ++at) bytes += nodes_[order_[at]].item->Bytes().size();
        slice.made.reserve(bytes);
        // Bytes that follow the piece before them where they are written go in one piece with it.
        const auto lasting = [&](ByteSpan piece, bool fromSource) {
            Piece* before = slice.pieces.empty() ? nullptr : &slice.pieces.back();
            if (before != nullptr && fromSource && before->fromSource &&
                before->lasting.data() + before->lasting.size() == piece.data()) {
                before->lasting = ByteSpan(before->lasting.data(), before->lasting.size() + piece.size());
            } else {
                slice.pieces.push_back({piece, fromSource});
            }
        };
        const auto made = [&](std::size_t from) {
            Piece* before = slice.pieces.empty() ? nullptr : &slice.pieces.back();
            if (before != nullptr && before->lasting.data() == nullptr) {
                before->size = slice.made.size() - before->begin;
            } else {
                slice.pieces.push_back({{}, false, from, slice.made.size() - from});
            }
        };
        for (std::size_t at = begin; at < end; ++at) {
            const Node& node = nodes_[order_[at]];
            NoteRead(node.item->Bytes(), slice.read);
            if (IsGroup(*node.item)) {
                const std::size_t from = slice.made.size();
                slice.made.insert(slice.made.end(), node.item->Bytes().begin(), node.item->Bytes().end());
                StoreUInt32LE(slice.made.data() + from + GroupSizeOffset, node.size);
                StoreUInt32LE(slice.made.data() + from + GroupLabelOffset, node.label);
                made(from);
            } else if (const std::uint32_t* planned = made_.Find(order_[at])) {
                lasting(made_bytes_[*planned], false);
            } else if (RecordCompressed(*node.item)) {  // planned, and written as read
                lasting(node.item->Bytes(), true);
            } else {
                const std::size_t from = slice.made.size();
                const Mapping mapping{*this, node, at, slice.counts};
                const RewrittenRecord record = RewriteUncompressedRecordInto(
                    *node.item, std::cref(mapping), sources_.LocatedIn(node.source, *node.item), slice.made);
                ++(record.changed ? slice.remapped : slice.unchanged);
                if (record.changed) {
                    made(from);
                } else {
                    lasting(record.bytes, true);
                }
            }
        }
        return slice;
    }

    bool WriteSlice(const Slice& slice, GameReadyOutput& out, const std::function<void(ByteSpan)>& readThrough) {
        report_.recordsRemapped += slice.remapped;
        report_.recordsUnchanged += slice.unchanged;
        written_.Join(slice.counts);
        for (const Piece& piece : slice.pieces) {
            const ByteSpan bytes = piece.lasting.data() != nullptr
                                       ? piece.lasting
                                       : ByteSpan(slice.made.data() + piece.begin, piece.size);
            if (!out.Write(bytes, piece.fromSource)) return false;
        }
        for (const ByteSpan read : slice.read) {
            if (readThrough) readThrough(read);
        }
        return true;
    }

    // Bytes read next, into the runs read so far: the last one grows while the reading goes on
    // ahead in one source, over gaps of what is skipped (records left out, or placed elsewhere).
    static void NoteRead(ByteSpan bytes, std::vector<ByteSpan>& runs) {
        constexpr std::size_t Gap = std::size_t{1} << 16;
        if (!runs.empty()) {
            ByteSpan& last = runs.back();
            const std::uint8_t* lastEnd = last.data() + last.size();
            if (bytes.data() >= lastEnd && static_cast<std::size_t>(bytes.data() - lastEnd) <= Gap) {
                last = ByteSpan(last.data(), static_cast<std::size_t>(bytes.data() + bytes.size() - last.data()));
                return;
            }
        }
        runs.push_back(bytes);
    }

    static Place GroupPlace(std::uint32_t node, std::int32_t type, std::uint32_t label) {
        return {(std::uint64_t{node} << 32) | static_cast<std::uint32_t>(type), label};
    }
    static Place RecordPlace(std::uint32_t node, std::uint32_t type, std::uint64_t object) {
        return {(std::uint64_t{node} << 32) | type, object};
    }

    // The node holding the record of object of that type in node, if one does.
    std::uint32_t* PlaceOf(Object& object, std::uint64_t key, std::uint32_t node, Tag type) {
        if (object.placed == None) return nullptr;
        const Node& placed = nodes_[object.placed];
        if (placed.parent == node && RecordTypeOf(*placed.item) == type) return &object.placed;
        return otherPlaces_.Find(RecordPlace(node, type.Value(), key));
    }

    std::uint32_t Append(std::uint32_t parent, std::size_t source, const SourceItem& item, std::uint32_t label) {
        const auto added = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back({&item, static_cast<std::uint32_t>(source), label, parent});
        lasts_.push_back(None);
        if (lasts_[parent] == None) {
            nodes_[parent].first = added;
        } else {
            nodes_[lasts_[parent]].next = added;
        }
        lasts_[parent] = added;
        return added;
    }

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

    Expected<void, MergeFailure> Plan(std::uint32_t index, std::uint64_t& size) {
        ++report_.recordsAndGroups;
        const Node& node = nodes_[index];
        if (!IsGroup(*node.item)) return PlanRecord(index, size);
        order_.push_back(index);
        std::uint64_t groupSize = GroupHeaderSize;
        for (std::uint32_t c = node.first; c != None; c = nodes_[c].next) {
            const Node& child = nodes_[c];
            if (IsGroup(*child.item) && IsChildrenGroup(GroupTypeOf(*child.item))) continue;
            if (Expected<void, MergeFailure> planned = Plan(c, groupSize); !planned) return planned;
            const std::optional<std::int32_t> childrenType =
                IsGroup(*child.item) ? std::nullopt : ChildrenGroupTypeOf(RecordTypeOf(*child.item));
            if (!childrenType) continue;
            const std::uint32_t* found = groups_.Find(GroupPlace(index, *childrenType, child.label));
            if (found == nullptr || placed_[*found]) continue;
            placed_[*found] = true;
            if (Expected<void, MergeFailure> planned = Plan(*found, groupSize); !planned) return planned;
        }
        for (std::uint32_t c = node.first; c != None; c = nodes_[c].next) {
            const Node& child = nodes_[c];
            if (!IsGroup(*child.item) || !IsChildrenGroup(GroupTypeOf(*child.item)) || placed_[c]) continue;
            ++report_.childrenWithoutParent;
            if (Expected<void, MergeFailure> planned = Plan(c, groupSize); !planned) return planned;
        }
        if (groupSize > std::numeric_limits<std::uint32_t>::max())
            return Failed(MergedGroupOver4GB{GroupTypeOf(*node.item), node.label});
        nodes_[index].size = static_cast<std::uint32_t>(groupSize);
        size += groupSize;
        return {};
    }

    Expected<void, MergeFailure> PlanRecord(std::uint32_t index, std::uint64_t& size) {
        const Node& node = nodes_[index];
        const std::size_t at = order_.size();
        order_.push_back(index);
        const std::uint32_t merged = remap_.Map(node.source, RecordFormIdOf(*node.item));
        report_.carried.push_back({node.source, RecordTypeOf(*node.item), RecordFormIdOf(*node.item), merged});
        if (ModIndex(merged) == remap_.OwnIndex()) highestOwn_ = std::max(highestOwn_, ObjectId(merged));
        if (!RecordCompressed(*node.item)) {
            size += node.item->Bytes().size();
            return {};
        }
        std::vector<std::uint8_t> bytes;
        const Mapping mapping{*this, node, at, planned_};
        // Decompressed again only when its data changes, as the FormIDs collected from it tell.
        const std::span<const std::uint32_t> read = sources_.ReadIn(node.source, *node.item);
        const bool dataKept = std::all_of(read.begin(), read.end(), [&](std::uint32_t formId) {
            return remap_.Map(node.source, formId) == formId;
        });
        const Expected<RewrittenRecord, MergeProblem> record =
            dataKept ? RewriteKeepingData(*node.item, std::cref(mapping), read, bytes)
                     : RewriteRecordInto(*node.item, std::cref(mapping), sources_.LocatedIn(node.source, *node.item), bytes);
        if (!record) return Failed(record.Error(), sources_.Name(node.source), sources_.structures[node.source].PlaceOf(*node.item));
        ++(record->changed ? report_.recordsRemapped : report_.recordsUnchanged);
        size += record->bytes.size();
        if (record->changed) {
            made_.TryEmplace(index, static_cast<std::uint32_t>(made_bytes_.size()));
            made_bytes_.push_back(std::move(bytes));
        }
        return {};
    }

    // The merged file's FormID of each one a node's record holds, counting into counts those whose
    // meaning does not reach the merged file. Made for each record, and held by reference as a
    // FormIdMapping, which then allocates nothing.
    struct Mapping {
        const PlannedMergeWriter& writer;
        const Node& node;
        std::size_t at;
        References& counts;
        Tag recordType = RecordTypeOf(*node.item);
        std::uint32_t operator()(std::uint32_t formId) const {
            const MergeObject object = writer.remap_.Resolve(node.source, formId);
            const FormIdRemap::Looked looked = writer.remap_.Look(object);
            writer.Classify(node, at, recordType, object, looked.defined, formId, counts);
            return looked.formId;
        }
    };

    // Counts a FormID of a written record that its source's meaning does not reach in the merged
    // file (behaviour.md "Game-ready: references the merge cannot keep").
    void Classify(const Node& node, std::size_t at, Tag recordType, const MergeObject& object, bool defined,
                  std::uint32_t read, References& counts) const {
        if (object.kind == MergeObject::Kind::None) return;
        const std::string& source = sources_.Name(node.source);
        if (object.pastMasters) counts.pastMasters.Count(recordType, at, source, node.label, read);
        if (object.kind == MergeObject::Kind::Own && !defined) {
            counts.unresolved.Count(recordType, at, source, node.label, read);
        } else if (read != RecordFormIdOf(*node.item) && leftOut_.Find(ObjectKey(object)) != nullptr) {
            counts.brokenByPartialMerge.Count(recordType, at, source, node.label, read);
        }
    }

    const Sources& sources_;
    const FormIdRemap& remap_;
    GameReadyReport& report_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> lasts_;  // each node's last child, while they are placed
    std::vector<std::uint32_t> tops_;
    FlatTable<Place, std::uint32_t> groups_;       // a node's child groups by type and label
    ObjectTable<Object> objects_;
    FlatTable<Place, std::uint32_t> otherPlaces_;  // records of an object placed past its first place
    FlatTable<std::uint64_t, bool> leftOut_;       // objects only records left out are
    std::vector<bool> placed_;                     // children groups planned after their parent
    std::vector<std::uint32_t> order_;             // the nodes in the file's order
    FlatTable<std::uint64_t, std::uint32_t> made_;  // compressed records rewritten: node -> made_bytes_
    std::vector<std::vector<std::uint8_t>> made_bytes_;
    References planned_, written_;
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
std::optional<std::uint32_t> NextObjectId(const PlannedMergeWriter& writer, const GameReadyReport& report,
                                          std::uint32_t ownIndex) {
    const std::uint32_t highest = writer.HighestOwnObjectId();
    if (highest < LastObjectId) return std::max(FirstPluginObjectId, highest + 1);
    std::vector<bool> used(LastObjectId + 1, false);
    for (const GameReadyReport::Carried& record : report.carried) {
        if (ModIndex(record.to) == ownIndex) used[ObjectId(record.to)] = true;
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

// The blocks of a file written into memory: the sources' bytes where they are written as read.
class BlocksOutput : public GameReadyOutput {
public:
    explicit BlocksOutput(GameReadyFile& file) : file_(file) {}
    bool Write(ByteSpan bytes, bool fromSource) override {
        file_.blocks.push_back(fromSource ? bytes : ByteSpan(file_.storage.emplace_back(bytes.begin(), bytes.end())));
        return true;
    }

private:
    GameReadyFile& file_;
};

}  // namespace

struct GameReadyMerge::Planned {
    Planned(Sources read, FormIdRemap built, GameReadyReport begun)
        : sources(std::move(read)), remap(std::move(built)), report(std::move(begun)), writer(sources, remap, report) {}
    Sources sources;
    FormIdRemap remap;
    GameReadyReport report;
    PlannedMergeWriter writer;
    std::vector<std::uint8_t> header;
    std::function<void(ByteSpan)> readThrough;
};

GameReadyMerge::GameReadyMerge(std::unique_ptr<Planned> planned) : planned_(std::move(planned)) {}
GameReadyMerge::GameReadyMerge(GameReadyMerge&&) noexcept = default;
GameReadyMerge& GameReadyMerge::operator=(GameReadyMerge&&) noexcept = default;
GameReadyMerge::~GameReadyMerge() = default;

const GameReadyReport& GameReadyMerge::Report() const { return planned_->report; }
GameReadyReport GameReadyMerge::TakeReport() { return std::move(planned_->report); }

bool GameReadyMerge::Write(GameReadyOutput& out) {
    return planned_->writer.Write(planned_->header, out, planned_->readThrough);
}

Expected<GameReadyMerge, MergeFailure> GameReadyMerge::Plan(const GameReadyRequest& request,
                                                            const FormIdLocator& locate) {
    GameReadyReport begun;
    Expected<Sources, MergeFailure> sources = ReadSources(request, begun);
    if (!sources) return Unexpected(sources.Error());
    // Every FormID collected, held only while the remap is built and the writer's tables are shown them.
    Expected<std::vector<SourceObjects>, MergeFailure> objects = CollectObjects(*sources, locate);
    if (!objects) return Unexpected(objects.Error());
    // The bytes are read again only as the file is written (and where a compressed record changes).
    if (request.readThrough) {
        for (const GameReadySource& source : request.sources) request.readThrough(source.bytes);
    }
    Expected<FormIdRemap, MergeProblem> built = FormIdRemap::Build(*objects, request.earlier);
    if (!built) return Failed(built.Error());

    auto planned = std::make_unique<Planned>(std::move(*sources), std::move(*built), std::move(begun));
    PlannedMergeWriter& writer = planned->writer;
    const Sources& read = planned->sources;
    GameReadyReport& report = planned->report;
    for (std::size_t s = 0; s < objects->size(); ++s) writer.Expect(s, (*objects)[s].records);
    objects->clear();
    writer.ExpectNoMore();
    writer.ReserveNodes();
    for (std::size_t s = 0; s < read.dropped.size(); ++s) {
        for (const SourceItem* item : read.dropped[s]) writer.NoteLast(s, item->Children(), GroupLabelOf(*item));
    }
    // Each label's dropped groups in load order, gathered in one pass over the sources.
    std::unordered_map<std::uint32_t, std::vector<std::pair<std::size_t, const SourceItem*>>> byLabel;
    for (std::size_t s = 0; s < read.dropped.size(); ++s) {
        for (const SourceItem* item : read.dropped[s]) byLabel[GroupLabelOf(*item)].emplace_back(s, item);
    }
    for (const GameReadyGroup& group : request.groups) {
        const auto dropped = byLabel.find(group.label.Value());
        if (dropped == byLabel.end()) continue;
        const auto& [first, firstItem] = dropped->second.front();
        const std::uint32_t top = writer.Top(first, *firstItem, group.label.Value());
        for (const auto& [s, item] : dropped->second) writer.Merge(top, s, item->Children(), group.label.Value());
    }
    writer.NoteLeftOut();
    const FormIdRemap& mapped = planned->remap;
    report.masters = mapped.Masters();
    report.renumbered.reserve(mapped.Renumberings().size());
    for (const Renumbering& r : mapped.Renumberings()) {
        if (!writer.Written(r.source, r.from)) continue;
        const auto sourceIndex = static_cast<std::uint32_t>(read.structures[r.source].header.masters.size());
        report.renumbered.push_back(
            {read.Name(r.source), MakeFormId(sourceIndex, r.from), MakeFormId(mapped.OwnIndex(), r.to)});
    }
    writer.DonePlacing();
    if (Expected<void, MergeFailure> planned = writer.Plan(); !planned) return Unexpected(planned.Error());

    MergedHeaderFields fields = HeaderFields(request, read, mapped);
    fields.recordCount = report.recordsAndGroups;
    std::optional<std::uint32_t> next = NextObjectId(writer, report, mapped.OwnIndex());
    if (request.earlier) NoteEarlierMerge(*request.earlier, mapped.OwnIndex(), next, report);
    if (!next) return Failed(ObjectIdsUsedUp{});
    fields.nextObjectId = *next;
    std::optional<std::vector<std::uint8_t>> header = BuildMergedHeader(fields);
    if (!header) return Failed(HeaderCannotHoldNames{false});
    planned->header = std::move(*header);
    planned->readThrough = request.readThrough;

    return GameReadyMerge(std::move(planned));
}

Expected<GameReadyFile, MergeFailure> BuildGameReadyFile(const GameReadyRequest& request, const FormIdLocator& locate) {
    Expected<GameReadyMerge, MergeFailure> merge = GameReadyMerge::Plan(request, locate);
    if (!merge) return Unexpected(merge.Error());
    GameReadyFile file;
    BlocksOutput out(file);
    merge->Write(out);  // the blocks refuse nothing
    file.report = merge->TakeReport();
    return file;
}
