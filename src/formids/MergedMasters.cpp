#include "formids/MergedMasters.h"

#include "formids/FileNames.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <queue>
#include <utility>

namespace {

// The masters in order of their first appearance, and each source's list as indices into them,
// without the sources themselves.
struct MasterIndex {
    std::vector<std::string> names;
    std::vector<std::vector<std::size_t>> lists;

    std::size_t Find(const std::string& name) const {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (SameFileName(names[i], name)) return i;
        }
        return names.size();
    }
};

bool IsSource(const std::vector<SourceMasters>& sources, const std::string& name) {
    for (const SourceMasters& source : sources) {
        if (SameFileName(source.file, name)) return true;
    }
    return false;
}

MasterIndex IndexMasters(const std::vector<SourceMasters>& sources) {
    MasterIndex index;
    for (const SourceMasters& source : sources) {
        std::vector<std::size_t>& list = index.lists.emplace_back();
        for (const std::string& name : source.masters) {
            if (IsSource(sources, name)) continue;
            std::size_t id = index.Find(name);
            if (id == index.names.size()) index.names.push_back(name);
            bool named = false;
            for (std::size_t earlier : list) named = named || earlier == id;
            if (!named) list.push_back(id);
        }
    }
    return index;
}

// Whether some chain of stated pairs leads from `from` to `to`.
bool Reaches(const std::vector<std::vector<std::size_t>>& after, std::size_t from, std::size_t to) {
    std::vector<bool> seen(after.size(), false);
    std::vector<std::size_t> open{from};
    while (!open.empty()) {
        const std::size_t at = open.back();
        open.pop_back();
        if (at == to) return true;
        if (seen[at]) continue;
        seen[at] = true;
        for (std::size_t next : after[at]) open.push_back(next);
    }
    return false;
}

}  // namespace

Expected<std::vector<std::string>, MergeProblem> MergeMasters(const std::vector<SourceMasters>& sources) {
    const MasterIndex index = IndexMasters(sources);
    const std::size_t count = index.names.size();

    // Every ordered pair a source states, with the first source that states it.
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> stated;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const std::vector<std::size_t>& list = index.lists[s];
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const auto reverse = stated.find({list[j], list[i]});
                if (reverse != stated.end()) {
                    return Unexpected(MastersOrderedTwoWays{sources[reverse->second].file, sources[s].file,
                                                            index.names[list[j]], index.names[list[i]]});
                }
                stated.emplace(std::pair{list[i], list[j]}, s);
            }
        }
    }

    // Each master after all that some source puts before it (behaviour.md "Game-ready: order of
    // masters").
    std::vector<std::size_t> before(count, 0);
    std::vector<std::vector<std::size_t>> after(count);
    for (const auto& [pair, source] : stated) {
        ++before[pair.second];
        after[pair.first].push_back(pair.second);
    }
    // Where the sources leave it open, as the game loads masters: Oblivion.esm, then the files
    // named as masters (.esm), then the rest; among equals, the one that appeared first.
    const auto rank = [&](std::size_t m) {
        const std::string& name = index.names[m];
        if (SameFileName(name, "Oblivion.esm")) return 0;
        return NamesMasterFile(name) ? 1 : 2;
    };
    const auto later = [&](std::size_t a, std::size_t b) { return std::pair(rank(a), a) > std::pair(rank(b), b); };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> free(later);
    for (std::size_t m = 0; m < count; ++m) {
        if (before[m] == 0) free.push(m);
    }
    std::vector<std::string> merged;
    while (!free.empty()) {
        const std::size_t next = free.top();
        free.pop();
        merged.push_back(index.names[next]);
        for (std::size_t later : after[next]) {
            if (--before[later] == 0) free.push(later);
        }
    }
    if (merged.size() == count) return merged;

    // Three or more sources whose orders close a circle: name one pair on it.
    for (const auto& [pair, source] : stated) {
        if (before[pair.first] > 0 && Reaches(after, pair.second, pair.first)) {
            return Unexpected(
                MastersOrderedInACircle{sources[source].file, index.names[pair.first], index.names[pair.second]});
        }
    }
    return Unexpected(MastersUnorderable{});
}
