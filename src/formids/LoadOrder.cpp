#include "formids/LoadOrder.h"

#include "formids/FileNames.h"

#include <algorithm>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace {

using SortKey = std::tuple<int, std::size_t, std::int64_t, std::size_t>;

SortKey KeyOf(const LoadOrderSource& source, std::size_t opened, SourceOrder order,
              const std::unordered_map<std::string, std::size_t>* listed) {
    if (order == SourceOrder::Opening) return {0, 0, 0, opened};
    std::size_t place = 0;
    if (listed != nullptr) {
        const auto found = listed->find(FileNameKey(source.name));
        place = found != listed->end() ? found->second : listed->size();
    }
    return {source.masterFlag ? 0 : 1, place, source.modified.value_or(0), opened};
}

}  // namespace

// behaviour.md "Game-ready: load order".
Expected<std::vector<std::size_t>, MergeProblem> OrderSources(const std::vector<LoadOrderSource>& sources,
                                                              SourceOrder order, const std::vector<std::string>* list) {
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t s = 0; s < sources.size(); ++s) byName.try_emplace(FileNameKey(sources[s].name), s);
    std::unordered_map<std::string, std::size_t> listed;
    if (list != nullptr) {
        for (const std::string& name : *list) listed.try_emplace(FileNameKey(name), listed.size());
    }
    // A list takes the place of the times; a time known for some sources only orders none.
    bool timed = list == nullptr;
    for (const LoadOrderSource& source : sources) timed = timed && source.modified.has_value();

    std::vector<SortKey> keys;
    std::vector<std::size_t> waiting(sources.size(), 0);  // masters among the sources not yet placed
    std::vector<std::vector<std::size_t>> dependents(sources.size());
    for (std::size_t s = 0; s < sources.size(); ++s) {
        SortKey key = KeyOf(sources[s], s, order, list != nullptr ? &listed : nullptr);
        if (!timed) std::get<2>(key) = 0;
        keys.push_back(key);
        std::vector<std::size_t> named;
        for (const std::string& master : sources[s].masters) {
            const auto found = byName.find(FileNameKey(master));
            if (found == byName.end() || found->second == s) continue;
            if (std::find(named.begin(), named.end(), found->second) != named.end()) continue;
            named.push_back(found->second);
            dependents[found->second].push_back(s);
            ++waiting[s];
        }
    }
    const auto later = [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> free(later);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (waiting[s] == 0) free.push(s);
    }
    std::vector<std::size_t> result;
    while (!free.empty()) {
        const std::size_t next = free.top();
        free.pop();
        result.push_back(next);
        for (std::size_t dependent : dependents[next]) {
            if (--waiting[dependent] == 0) free.push(dependent);
        }
    }
    if (result.size() == sources.size()) return result;
    SourcesNeedEachOther circle;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (waiting[s] > 0) circle.sources.push_back(sources[s].name);
    }
    return Unexpected(std::move(circle));
}

std::vector<std::string> ParseLoadOrderList(std::string_view text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a byte order mark
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '*') line.remove_prefix(1);
        if (!line.empty()) names.emplace_back(line);
    }
    return names;
}
