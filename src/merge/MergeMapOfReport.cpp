#include "merge/MergeMapOfReport.h"

#include "format/Tag.h"
#include "platform/Windows1252.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace {
std::string TypeText(Tag type) { return Windows1252ToUtf8(type.Text()); }

std::vector<std::string> FileNames(const std::vector<std::string>& masters) {
    std::vector<std::string> names;
    for (const std::string& master : masters) names.push_back(Windows1252ToUtf8(master));
    return names;
}
}  // namespace

MergeMap MergeMapOf(const GameReadyReport& report, const std::string& output) {
    MergeMap map;
    map.output = ProgramTextToUtf8(output);
    map.masters = FileNames(report.masters);
    map.order = report.order;
    for (const GameReadyReport::Source& source : report.sources)
        map.sources.push_back({ProgramTextToUtf8(source.name), FileNames(source.masters), {}, {}, {}});
    // A large merge carries a million records: each list is made at its size, not grown to it.
    std::vector<std::size_t> changed(map.sources.size()), unchanged(map.sources.size());
    for (const GameReadyReport::Carried& record : report.carried)
        ++(record.from == record.to ? unchanged : changed).at(record.source);
    for (std::size_t s = 0; s < map.sources.size(); ++s) {
        map.sources[s].changed.reserve(changed[s]);
        map.sources[s].unchanged.reserve(unchanged[s]);
    }
    std::unordered_map<Tag, std::string> typeTexts;  // a few dozen types
    const auto typeText = [&](Tag type) -> const std::string& {
        const auto [found, added] = typeTexts.try_emplace(type);
        if (added) found->second = TypeText(type);
        return found->second;
    };
    for (const GameReadyReport::Carried& record : report.carried) {
        MergeMap::Source& source = map.sources[record.source];
        if (record.from == record.to)
            source.unchanged.push_back({typeText(record.recordType), record.from});
        else
            source.changed.push_back({typeText(record.recordType), record.from, record.to});
    }
    // A record overridden by three sources is dropped twice; the last override is the one held.
    std::map<std::pair<Tag, std::uint32_t>, std::string> held;
    for (const GameReadyReport::Overridden& o : report.overridden) held[{o.recordType, o.formId}] = o.kept;
    for (const GameReadyReport::Overridden& o : report.overridden) {
        map.sources.at(o.droppedSource)
            .dropped.push_back({typeText(o.recordType), o.droppedFormId,
                                ProgramTextToUtf8(held.at({o.recordType, o.formId}))});
    }
    return map;
}
