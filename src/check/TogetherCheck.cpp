#include "check/TogetherCheck.h"

#include "format/FormId.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Windows file names ignore case, and so does the game when it looks a master up.
std::string FoldedName(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

// Calls report(key, files) for every key that more than one file holds.
template <typename Key, typename KeyOf, typename Report>
void ForEachShared(const std::vector<FileCheck>& files, KeyOf keyOf, Report report) {
    std::vector<std::pair<Key, std::size_t>> keys;
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const RecordEntry& r : files[i].structure.records) {
            if (auto key = keyOf(r)) keys.emplace_back(*key, i);
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (auto run = keys.begin(); run != keys.end();) {
        auto end = std::find_if(run, keys.end(), [&](const auto& k) { return k.first != run->first; });
        if (end - run > 1) {
            std::vector<std::size_t> holders;
            for (auto k = run; k != end; ++k) holders.push_back(k->second);
            report(run->first, std::move(holders));
        }
        run = end;
    }
}

void FindCollisions(const std::vector<FileCheck>& files, TogetherCheck& out) {
    ForEachShared<std::uint32_t>(
        files, [](const RecordEntry& r) { return std::optional<std::uint32_t>(r.formId); },
        [&](std::uint32_t formId, std::vector<std::size_t> holders) {
            out.formIdCollisions.push_back({formId, std::move(holders)});
        });
    using EditorKey = std::pair<FourCC, std::string_view>;
    ForEachShared<EditorKey>(
        files,
        [](const RecordEntry& r) {
            return r.editorId.empty() ? std::nullopt : std::optional<EditorKey>(EditorKey{r.type, r.editorId});
        },
        [&](const EditorKey& key, std::vector<std::size_t> holders) {
            out.editorIdCollisions.push_back({key.first, key.second, std::move(holders)});
        });
}

// A merged file names no masters: a FormID of mod index i then no longer points into the i-th
// master, and a file's own records, whose index is the number of its masters, point nowhere.
void FindLostMasters(const std::vector<FileCheck>& files, TogetherCheck& out) {
    std::map<std::string, LostMaster> masters;  // by folded name, in name order
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& names = files[i].structure.header.masters;
        std::vector<LostMaster*> byIndex;
        for (std::string_view name : names) {
            LostMaster& lost = masters[FoldedName(name)];
            if (lost.name.empty()) lost.name = std::string(name);
            lost.namedBy.push_back(i);
            byIndex.push_back(&lost);
        }
        std::uint64_t own = 0;
        for (const RecordEntry& r : files[i].structure.records) {
            const std::uint32_t index = ModIndex(r.formId);
            if (index < byIndex.size())
                ++byIndex[index]->records;
            else if (index == byIndex.size() && index != 0)
                ++own;
        }
        if (own > 0) out.ownRecordsWithoutMaster.push_back({i, static_cast<std::uint32_t>(names.size()), own});
    }
    for (auto& [folded, lost] : masters) out.lostMasters.push_back(std::move(lost));
}

}  // namespace

TogetherCheck CheckTogether(const std::vector<FileCheck>& files) {
    TogetherCheck check;
    FindCollisions(files, check);
    FindLostMasters(files, check);
    const auto referred = std::count_if(check.lostMasters.begin(), check.lostMasters.end(),
                                        [](const LostMaster& m) { return m.records > 0; });
    check.problems = static_cast<int>(check.formIdCollisions.size() + check.ownRecordsWithoutMaster.size()) +
                     static_cast<int>(referred);
    check.warnings = static_cast<int>(check.editorIdCollisions.size() + check.lostMasters.size()) -
                     static_cast<int>(referred);
    return check;
}
