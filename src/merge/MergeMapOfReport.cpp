#include "merge/MergeMapOfReport.h"

#include "format/Tag.h"
#include "formids/MergeMapJson.h"
#include "platform/Windows1252.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

std::vector<std::string> FileNames(const std::vector<std::string>& masters) {
    std::vector<std::string> names;
    for (const std::string& master : masters) names.push_back(Windows1252ToUtf8(master));
    return names;
}

// The map without its lists: the merged file and each source's name and masters.
MergeMap HeadingOf(const GameReadyReport& report, const std::string& output) {
    MergeMap map;
    map.output = ProgramTextToUtf8(output);
    map.masters = FileNames(report.masters);
    map.order = report.order;
    for (const GameReadyReport::Source& source : report.sources)
        map.sources.push_back({ProgramTextToUtf8(source.name), FileNames(source.masters), {}, {}, {}});
    return map;
}

// Indexes of entries of a report's list, grouped by the list of the map they go to and in the
// report's order within each: 4 bytes an entry, where the map's own lists would take 40.
class GroupedIndexes {
public:
    // groupOf(i) is entry i's group, below groups.
    template <class GroupOf>
    GroupedIndexes(std::size_t entries, std::size_t groups, GroupOf groupOf) : starts_(groups + 1, 0) {
        for (std::size_t i = 0; i < entries; ++i) ++starts_[groupOf(i) + 1];
        for (std::size_t g = 0; g < groups; ++g) starts_[g + 1] += starts_[g];
        indexes_.resize(entries);
        std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
        for (std::size_t i = 0; i < entries; ++i) indexes_[next[groupOf(i)]++] = static_cast<std::uint32_t>(i);
    }
    std::size_t Count(std::size_t group) const { return starts_[group + 1] - starts_[group]; }
    template <class Take>
    void Each(std::size_t group, Take&& take) const {
        for (std::size_t at = starts_[group]; at < starts_[group + 1]; ++at) take(indexes_[at]);
    }

private:
    std::vector<std::size_t> starts_;
    std::vector<std::uint32_t> indexes_;
};

// The map's lists read from the report as they are written: each carried record under its source
// as changed or unchanged, each dropped override with the source whose record the merged file
// finally holds.
class ReportEntries : public MergeMapEntries {
public:
    explicit ReportEntries(const GameReadyReport& report)
        : report_(report),
          carried_(report.carried.size(), 2 * report.sources.size(),
                   [&](std::size_t i) {
                       const GameReadyReport::Carried& record = report.carried[i];
                       return 2 * std::size_t{record.source} + (record.from == record.to ? 1 : 0);
                   }),
          dropped_(report.overridden.size(), report.sources.size(),
                   [&](std::size_t i) { return report.overridden[i].droppedSource; }) {
        // A record overridden by three sources is dropped twice; the last override is the one held.
        for (const GameReadyReport::Overridden& o : report.overridden) held_[{o.recordType, o.formId}] = &o.kept;
    }

    std::size_t ChangedCount(std::size_t source) const { return carried_.Count(2 * source); }
    std::size_t UnchangedCount(std::size_t source) const { return carried_.Count(2 * source + 1); }

    // One entry given for each record, its type's text set anew only where the type changes: the
    // records of a type follow one another.
    void Changed(std::size_t source, const std::function<void(const MergeMap::Changed&)>& take) const override {
        MergeMap::Changed entry;
        TypeSetter type(*this);
        carried_.Each(2 * source, [&](std::uint32_t i) {
            const GameReadyReport::Carried& record = report_.carried[i];
            type.Set(entry.type, record.recordType);
            entry.from = record.from;
            entry.to = record.to;
            take(entry);
        });
    }
    void Unchanged(std::size_t source, const std::function<void(const MergeMap::Unchanged&)>& take) const override {
        MergeMap::Unchanged entry;
        TypeSetter type(*this);
        carried_.Each(2 * source + 1, [&](std::uint32_t i) {
            const GameReadyReport::Carried& record = report_.carried[i];
            type.Set(entry.type, record.recordType);
            entry.formId = record.from;
            take(entry);
        });
    }
    void Dropped(std::size_t source, const std::function<void(const MergeMap::Dropped&)>& take) const override {
        dropped_.Each(source, [&](std::uint32_t i) {
            const GameReadyReport::Overridden& o = report_.overridden[i];
            take({TypeText(o.recordType), o.droppedFormId, ProgramTextToUtf8(*held_.at({o.recordType, o.formId}))});
        });
    }

private:
    // Each type's text made once: a merge holds a few dozen types.
    const std::string& TypeText(Tag type) const {
        const auto [found, added] = typeTexts_.try_emplace(type);
        if (added) found->second = Windows1252ToUtf8(type.Text());
        return found->second;
    }
    // An entry's type, looked up and copied only when it is not the last entry's.
    class TypeSetter {
    public:
        explicit TypeSetter(const ReportEntries& entries) : entries_(entries) {}
        void Set(std::string& text, Tag type) {
            if (set_ && type == last_) return;
            text = entries_.TypeText(type);
            last_ = type;
            set_ = true;
        }

    private:
        const ReportEntries& entries_;
        Tag last_;
        bool set_ = false;
    };

    const GameReadyReport& report_;
    GroupedIndexes carried_;  // two groups a source: its changed records, then its unchanged ones
    GroupedIndexes dropped_;  // by the source that dropped them
    std::map<std::pair<Tag, std::uint32_t>, const std::string*> held_;
    mutable std::unordered_map<Tag, std::string> typeTexts_;
};

}  // namespace

MergeMap MergeMapOf(const GameReadyReport& report, const std::string& output) {
    MergeMap map = HeadingOf(report, output);
    const ReportEntries entries(report);
    for (std::size_t s = 0; s < map.sources.size(); ++s) {
        MergeMap::Source& source = map.sources[s];
        // A large merge carries a million records: each list is made at its size, not grown to it.
        source.changed.reserve(entries.ChangedCount(s));
        source.unchanged.reserve(entries.UnchangedCount(s));
        entries.Changed(s, [&](const MergeMap::Changed& c) { source.changed.push_back(c); });
        entries.Unchanged(s, [&](const MergeMap::Unchanged& u) { source.unchanged.push_back(u); });
        entries.Dropped(s, [&](const MergeMap::Dropped& d) { source.dropped.push_back(d); });
    }
    return map;
}

bool WriteMergeMapOf(const GameReadyReport& report, const std::string& output,
                     const std::function<bool(std::string_view)>& write) {
    return WriteMergeMap(HeadingOf(report, output), ReportEntries(report), write);
}
