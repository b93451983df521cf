/*
 * Compares the structures already read from several files, without going back to the files
 * themselves. Two passes append to one list of findings: the first sorts keys taken from the
 * records to find those that several files hold, the second sorts each file's records by mod index
 * against its own master list. The passes share only that list, so their order is the order of the
 * findings. Editor IDs are compared as views, so the bytes behind the structures must still be
 * held while this runs.
 */
#include "check/TogetherCheck.h"

#include "format/FormId.h"
#include "formids/FileNames.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Calls report(key, paths) for every key that more than one file holds.
template <typename Key, typename KeyOf, typename Report>
void ForEachShared(const std::vector<FileCheck>& files, KeyOf keyOf, Report report) {
    // Each key is paired with the index of its file, so that sorting puts equal keys side by side,
    // with their files in the order given.
    std::vector<std::pair<Key, std::size_t>> keys;
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const RecordEntry& r : files[i].structure.records) {
            if (auto key = keyOf(r)) keys.emplace_back(*key, i);
        }
    }
    std::sort(keys.begin(), keys.end());
    // A key that one file holds twice must count once. Entries for files 0, 0 and 1 shrink to 0
    // and 1 and are reported; entries for 0 and 0 shrink to one, which the run length test below
    // passes over.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (auto run = keys.begin(); run != keys.end();) {
        auto end = std::find_if(run, keys.end(), [&](const auto& k) { return k.first != run->first; });
        if (end - run > 1) {
            std::vector<std::string> holders;
            for (auto k = run; k != end; ++k) holders.push_back(files[k->second].path);
            report(run->first, std::move(holders));
        }
        run = end;
    }
}

void FindCollisions(const std::vector<FileCheck>& files, std::vector<Finding>& out) {
    ForEachShared<std::uint32_t>(
        files, [](const RecordEntry& r) { return std::optional<std::uint32_t>(r.formId); },
        [&](std::uint32_t formId, std::vector<std::string> holders) {
            out.emplace_back(SharedFormId{formId, std::move(holders)});
        });
    using EditorKey = std::pair<Tag, std::string_view>;
    ForEachShared<EditorKey>(
        files,
        [](const RecordEntry& r) {
            // The record type is part of the key, so one editor ID on records of two types is not
            // shared. A record without an editor ID gives no key; otherwise all such records of a
            // type would match each other.
            return r.editorId.empty() ? std::nullopt : std::optional<EditorKey>(EditorKey{r.type, r.editorId});
        },
        [&](const EditorKey& key, std::vector<std::string> holders) {
            out.emplace_back(SharedEditorId{key.first, key.second, std::move(holders)});
        });
}

// A merged file names no masters: a FormID of mod index i then no longer points into the i-th
// master, and a file's own records, whose index is the number of its masters, point nowhere.
void FindLostMasters(const std::vector<FileCheck>& files, std::vector<Finding>& out) {
    std::map<std::string, LostMaster> masters;  // by FileNameKey, in its order
    std::vector<OwnRecordsWithoutMaster> own;
    for (const FileCheck& file : files) {
        const auto& names = file.structure.header.masters;
        // The position here is the mod index within this file. The pointers stay valid while later
        // files add masters, because std::map does not move its elements.
        std::vector<LostMaster*> byIndex;
        for (std::string_view name : names) {
            LostMaster& lost = masters[FileNameKey(name)];
            if (lost.name.empty()) lost.name = std::string(name);
            lost.namedBy.push_back(file.path);
            byIndex.push_back(&lost);
        }
        std::uint64_t ownRecords = 0;
        for (const RecordEntry& r : file.structure.records) {
            const std::uint32_t index = ModIndex(r.formId);
            // With two masters, indexes 00 and 01 count towards those masters, 02 is the file's
            // own, and 03 is counted nowhere here. Without masters the own index is 00, which
            // needs no master, so it is left out.
            if (index < byIndex.size())
                ++byIndex[index]->records;
            else if (index == byIndex.size() && index != 0)
                ++ownRecords;
        }
        if (ownRecords > 0) own.push_back({file.path, static_cast<std::uint32_t>(names.size()), ownRecords});
    }
    for (auto& [folded, lost] : masters) {
        if (lost.records > 0)
            out.emplace_back(std::move(lost));
        else
            out.emplace_back(UnusedMaster{std::move(lost.name), std::move(lost.namedBy)});
    }
    for (OwnRecordsWithoutMaster& file : own) out.emplace_back(std::move(file));
}

}  // namespace

std::vector<Finding> CheckTogether(const std::vector<FileCheck>& files) {
    std::vector<Finding> findings;
    FindCollisions(files, findings);
    FindLostMasters(files, findings);
    return findings;
}
