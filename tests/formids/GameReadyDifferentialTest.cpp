// Random sets of sources merged game-ready and judged by this test's own reading of the rules:
// every FormID of a source names an object (the file that defines it, found by name, and its
// object ID); the merged file holds, of every object some source has a record of, the record of the
// last source in load order; every object has one FormID there and no two objects share one; a
// master's object keeps its master and object ID; every reference names what its source meant; and
// every children group follows its parent. The sources share masters, are masters of each other,
// override objects their masters no longer define, collide, refer to objects no record is, to the
// engine and past their master lists, and hold nested cells, worlds, topics and compressed records.
#include "GameReadyFixture.h"

#include "format/Compression.h"
#include "format/FormId.h"
#include "format/Headers.h"
#include "format/Subrecords.h"
#include "format/Tag.h"
#include "formids/FileNames.h"
#include "formids/SourceStructure.h"
#include "support/ErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

struct GenRecord {
    std::string type;
    std::uint32_t formId;
    std::vector<std::uint32_t> refs;
    bool compressed = false;
    std::string editorId;  // names the record in the merged file
};

struct GenSource {
    std::string name;
    std::vector<std::string> masters;
    std::set<std::uint32_t> recordIds;  // FormIDs of its records, as it spells them
    std::vector<std::pair<std::string, std::uint32_t>> own;  // type and object ID of its own records
    std::vector<GenRecord> records;
    Bytes bytes;
};

using Object = std::pair<std::string, std::uint32_t>;  // the defining file's name folded, object ID

// The rules as this test reads them.
Object Meaning(const GenSource& source, std::uint32_t formId) {
    const std::uint32_t index = ModIndex(formId), id = ObjectId(formId);
    if (source.masters.empty() && index == 0 && id < 0x800 && source.recordIds.count(formId) == 0)
        return {"oblivion.esm", id};
    if (index < source.masters.size()) return {FileNameKey(source.masters[index]), id};
    return {FileNameKey(source.name), id};
}

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}
    bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
    std::uint32_t Pick(std::uint32_t from, std::uint32_t count) { return from + random_() % count; }

    std::vector<GenSource> Sources() {
        std::vector<GenSource> sources(1 + random_() % 5);
        for (std::size_t s = 0; s < sources.size(); ++s) {
            GenSource& source = sources[s];
            source.name = "S" + std::to_string(s) + (Chance(30) ? ".esm" : ".esp");
            if (!Chance(20)) {  // one order of every name, so that no two sources disagree
                if (Chance(80)) source.masters.push_back(Chance(50) ? "Oblivion.esm" : "OBLIVION.ESM");
                if (Chance(40)) source.masters.push_back("X.esm");
                for (std::size_t m = 0; m < s; ++m) {
                    if (Chance(40)) source.masters.push_back(Chance(50) ? sources[m].name : Upper(sources[m].name));
                }
            }
            Fill(sources, s);
        }
        return sources;
    }

private:
    static std::string Upper(std::string name) {
        for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return name;
    }
    std::uint32_t OwnIndex(const GenSource& source) const { return static_cast<std::uint32_t>(source.masters.size()); }

    // A FormID for a new record of type: an own object of the type's range, or a master's object
    // (one a source-master defines, or one it does not: a stale override).
    std::uint32_t RecordId(std::vector<GenSource>& sources, std::size_t s, const std::string& type, std::uint32_t ownFrom,
                           std::uint32_t masterFrom) {
        GenSource& source = sources[s];
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::uint32_t formId;
            if (source.masters.empty() || Chance(50)) {
                const bool engineRange = source.masters.empty() && type == "GLOB" && Chance(40);
                formId = MakeFormId(OwnIndex(source), engineRange ? Pick(0x1F0, 3) : Pick(ownFrom, 12));
            } else {
                const std::uint32_t index = Pick(0, OwnIndex(source));
                std::uint32_t id = Pick(masterFrom, 6);
                for (const GenSource& master : sources) {
                    if (!SameFileName(master.name, source.masters[index]) || !Chance(60)) continue;
                    for (const auto& [ownType, ownId] : master.own) {
                        if (ownType == type && Chance(50)) id = ownId;
                    }
                }
                formId = MakeFormId(index, id);
            }
            if (source.recordIds.insert(formId).second) {
                if (ModIndex(formId) == OwnIndex(source)) source.own.emplace_back(type, ObjectId(formId));
                return formId;
            }
        }
        return 0;
    }

    std::uint32_t Reference(const GenSource& source) {
        switch (random_() % 6) {
            case 0: return 0;
            case 1: return MakeFormId(OwnIndex(source), Pick(0x850, 4));  // an own object no record is
            case 2: return MakeFormId(OwnIndex(source) + 1 + random_() % 3, Pick(0x800, 12));  // past the list
            case 3: return source.masters.empty() ? 0x00000014 : MakeFormId(Pick(0, OwnIndex(source)), Pick(0x900, 8));
            default: {
                if (source.recordIds.empty()) return 0x00000014;
                auto at = source.recordIds.begin();
                std::advance(at, random_() % source.recordIds.size());
                return *at;
            }
        }
    }

    Bytes Make(GenSource& source, const std::string& type, std::uint32_t formId) {
        GenRecord record{type, formId, {}, Chance(20), source.name + "/" + std::to_string(source.records.size())};
        for (std::uint32_t r = random_() % 4; r > 0; --r) record.refs.push_back(Reference(source));
        Bytes data = Edid(record.editorId);
        for (std::uint32_t ref : record.refs) data += Frid(ref);
        source.records.push_back(record);
        return record.compressed ? CompressedRec(type, formId, data, 6) : Rec(type, formId, data);
    }

    void Fill(std::vector<GenSource>& sources, std::size_t s) {
        GenSource& source = sources[s];
        Bytes globals;
        for (std::uint32_t n = 1 + random_() % 4; n > 0; --n) {
            if (const std::uint32_t id = RecordId(sources, s, "GLOB", 0x800, 0x900)) globals += Make(source, "GLOB", id);
        }
        // Interior cells, in the block and sub-block their object IDs give, with placed objects.
        std::map<std::uint32_t, std::map<std::uint32_t, Bytes>> blocks;
        for (std::uint32_t n = random_() % 3; n > 0; --n) {
            const std::uint32_t cell = RecordId(sources, s, "CELL", 0x810, 0x910);
            if (cell == 0) continue;
            Bytes content = Make(source, "CELL", cell);
            Bytes placed;
            for (std::uint32_t r = 1 + random_() % 3; r > 0; --r) {
                if (const std::uint32_t id = RecordId(sources, s, "REFR", 0x820, 0x920)) placed += Make(source, "REFR", id);
            }
            content += CellChildren(cell, TemporaryChildren(cell, placed));
            blocks[ObjectId(cell) % 10][ObjectId(cell) / 10 % 10] += content;
        }
        Bytes cells;
        for (const auto& [block, subBlocks] : blocks) {
            Bytes inner;
            for (const auto& [subBlock, content] : subBlocks) inner += InteriorSubBlock(subBlock, content);
            cells += InteriorBlock(block, inner);
        }
        Bytes topics;
        if (Chance(50)) {
            if (const std::uint32_t topic = RecordId(sources, s, "DIAL", 0x830, 0x930)) {
                topics += Make(source, "DIAL", topic);
                Bytes infos;
                for (std::uint32_t n = 1 + random_() % 2; n > 0; --n) {
                    if (const std::uint32_t id = RecordId(sources, s, "INFO", 0x838, 0x938)) infos += Make(source, "INFO", id);
                }
                topics += NestedGroup(topic, TopicChildrenGroupType, infos);
            }
        }
        Bytes worlds;
        if (Chance(40)) {
            if (const std::uint32_t world = RecordId(sources, s, "WRLD", 0x840, 0x940)) {
                worlds += Make(source, "WRLD", world);
                const std::uint32_t cell = MakeFormId(OwnIndex(source), Pick(0x848, 4));
                if (source.recordIds.insert(cell).second) {
                    source.own.emplace_back("world CELL", ObjectId(cell));  // not to be overridden as an interior one
                    Bytes inWorld = Make(source, "CELL", cell);
                    if (const std::uint32_t id = RecordId(sources, s, "REFR", 0x820, 0x920))
                        inWorld += CellChildren(cell, TemporaryChildren(cell, Make(source, "REFR", id)));
                    worlds += WorldChildren(world, inWorld);
                }
            }
        }
        Bytes masters;
        for (const std::string& master : source.masters) masters += Masters({master});
        source.bytes = plugin_builder::HeaderRecord(masters) + Group("GLOB", globals);
        if (!cells.empty()) source.bytes += Group("CELL", cells);
        if (!topics.empty()) source.bytes += Group("DIAL", topics);
        if (!worlds.empty()) source.bytes += Group("WRLD", worlds);
    }

    std::mt19937 random_;
};

struct Written {
    std::uint32_t formId;
    std::vector<std::uint32_t> refs;
};

// The merged file's records by editor ID, every children group checked to follow its parent.
void Walk(std::span<const SourceItem> items, std::map<std::string, Written>& records) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SourceItem& item = items[i];
        if (IsGroup(item)) {
            const std::int32_t type = GroupTypeOf(item);
            if (type == WorldChildrenGroupType || type == CellChildrenGroupType || type == TopicChildrenGroupType) {
                EXPECT_TRUE(i > 0 && !IsGroup(items[i - 1]) && RecordFormIdOf(items[i - 1]) == GroupLabelOf(item))
                    << "a children group away from its parent " << std::hex << GroupLabelOf(item);
            }
            Walk(item.Children(), records);
            continue;
        }
        ByteSpan data = item.Bytes().subspan(RecordHeaderSize);
        std::optional<std::vector<std::uint8_t>> inflated;
        if ((ReadRecordHeader(item.Bytes().data()).flags & RecordFlagCompressed) != 0) {
            inflated = InflateRecordData(data);
            ASSERT_TRUE(inflated);
            data = *inflated;
        }
        Written written{RecordFormIdOf(item), {}};
        std::string editorId;
        ForEachSubrecord(data, [&](const ::Subrecord& subrecord) {
            const ByteSpan bytes = subrecord.data;
            if (subrecord.tag == Tag("EDID")) editorId.assign(bytes.begin(), bytes.end() - 1);
            if (subrecord.tag == Tag("FRID")) written.refs.push_back(U32At(bytes, 0));
        });
        EXPECT_TRUE(records.emplace(editorId, written).second) << editorId << " written twice";
    }
}

class GameReadyDifferential : public testing::TestWithParam<unsigned> {};

TEST_P(GameReadyDifferential, EveryRecordAndReferenceNamesWhatItsSourceMeant) {
    Generator generator(GetParam());
    const std::vector<GenSource> sources = generator.Sources();
    // The sources' times give the order they were made in, a source after its masters; they are
    // opened in another order.
    std::vector<std::size_t> opening(sources.size());
    for (std::size_t s = 0; s < opening.size(); ++s) opening[s] = s;
    std::shuffle(opening.begin(), opening.end(), std::mt19937(GetParam()));
    GameReadyRequest request;
    for (const Tag label : {Tag("GLOB"), Tag("CELL"), Tag("DIAL"), Tag("WRLD")}) request.groups.push_back({label, {}});
    for (std::size_t o = 0; o < opening.size(); ++o) {
        const GenSource& source = sources[opening[o]];
        request.sources.push_back({source.name, source.bytes, {}, std::int64_t(1000 + 10 * opening[o])});
        for (GameReadyGroup& group : request.groups) group.sources.push_back(o);
    }
    const Merged merged = MergeRequest(std::move(request));
    ASSERT_TRUE(merged.file) << merged.Why();
    const Expected<SourceStructure, MergeProblem> output = ReadSourceStructure(merged.bytes);
    ASSERT_TRUE(output) << WhyNot(output);
    const std::vector<MasterFile>& masters = output->header.masters;
    std::map<std::string, Written> records;
    Walk(output->top, records);
    EXPECT_EQ(merged.file->report.childrenWithoutParent, 0u);

    // The record kept of each object: the last source's in load order, which is the making order.
    std::map<Object, std::pair<std::size_t, const GenRecord*>> kept;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        for (const GenRecord& record : sources[s].records) kept[Meaning(sources[s], record.formId)] = {s, &record};
    }
    std::set<std::string> keptIds;
    for (const auto& [object, record] : kept) keptIds.insert(record.second->editorId);
    std::set<std::string> writtenIds;
    for (const auto& [editorId, written] : records) writtenIds.insert(editorId);
    EXPECT_EQ(writtenIds, keptIds);

    // One FormID per object, one object per FormID; a master's object under its master.
    std::map<Object, std::uint32_t> formIdOf;
    std::map<std::uint32_t, Object> objectOf;
    const auto judge = [&](const Object& object, std::uint32_t merged, const std::string& where) {
        if (!formIdOf.emplace(object, merged).second) {
            EXPECT_EQ(formIdOf[object], merged) << where << ": one object, two FormIDs";
        }
        if (!objectOf.emplace(merged, object).second) {
            EXPECT_EQ(objectOf[merged], object) << where << ": one FormID, two objects";
        }
        bool source = false;
        for (const GenSource& s : sources) source = source || FileNameKey(s.name) == object.first;
        if (source) {
            EXPECT_EQ(ModIndex(merged), masters.size()) << where;
        } else {
            ASSERT_LT(ModIndex(merged), masters.size()) << where;
            EXPECT_EQ(FileNameKey(masters[ModIndex(merged)].name), object.first) << where;
            EXPECT_EQ(ObjectId(merged), object.second) << where;
        }
    };
    for (const auto& [object, record] : kept) {
        const auto written = records.find(record.second->editorId);
        if (written != records.end()) judge(object, written->second.formId, record.second->editorId);
    }
    std::set<std::uint32_t> recordFormIds;
    for (const auto& [editorId, written] : records) recordFormIds.insert(written.formId);
    for (const auto& [object, record] : kept) {
        const auto written = records.find(record.second->editorId);
        if (written == records.end()) continue;
        const GenSource& source = sources[record.first];
        ASSERT_EQ(written->second.refs.size(), record.second->refs.size());
        for (std::size_t r = 0; r < record.second->refs.size(); ++r) {
            const std::uint32_t read = record.second->refs[r], out = written->second.refs[r];
            const std::string where = record.second->editorId + " reference " + std::to_string(r);
            if (read == 0) {
                EXPECT_EQ(out, 0u) << where;
                continue;
            }
            const Object meant = Meaning(source, read);
            judge(meant, out, where);
            // A reference to an object no record is points at no record.
            if (kept.count(meant) == 0) {
                EXPECT_EQ(recordFormIds.count(out), 0u) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Random, GameReadyDifferential, testing::Range(1u, 301u));

}  // namespace
