#include "check/FileCheck.h"

#include "check/LoaderModel.h"
#include "check/StructureReader.h"
#include "format/FormId.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Calls report(first, last) for each run of two or more records that are equal by key.
template <typename Key, typename Report>
void ForEachDuplicate(std::vector<const RecordEntry*> records, Key key, Report report) {
    std::stable_sort(records.begin(), records.end(),
                     [&](const RecordEntry* a, const RecordEntry* b) { return key(*a) < key(*b); });
    for (auto run = records.begin(); run != records.end();) {
        auto end = std::find_if(run, records.end(), [&](const RecordEntry* r) { return key(*r) != key(**run); });
        if (end - run > 1) {
            std::vector<RecordEntry> entries;
            for (auto r = run; r != end; ++r) entries.push_back(**r);
            report(std::move(entries));
        }
        run = end;
    }
}

// Mod indexes beyond the masters name no file: the game cannot resolve these FormIDs.
void FindUnresolvedFormIds(FileCheck& check) {
    const PluginStructure& s = check.structure;
    const auto own = static_cast<std::uint32_t>(s.header.masters.size());
    std::map<std::uint32_t, UnresolvedModIndex> byIndex;
    for (const RecordEntry& r : s.records) {
        if (ModIndex(r.formId) <= own) continue;
        UnresolvedModIndex& found = byIndex[ModIndex(r.formId)];
        if (found.records++ == 0) {
            found.modIndex = ModIndex(r.formId);
            found.first = r;
        }
    }
    for (auto& [index, found] : byIndex) check.unresolvedFormIds.push_back(found);
}

void FindDuplicates(FileCheck& check) {
    std::vector<const RecordEntry*> all, named;
    for (const RecordEntry& r : check.structure.records) {
        all.push_back(&r);
        if (!r.editorId.empty()) named.push_back(&r);
    }
    ForEachDuplicate(
        all, [](const RecordEntry& r) { return r.formId; },
        [&](std::vector<RecordEntry> records) {
            check.duplicateFormIds.push_back({records.front().formId, std::move(records)});
        });
    ForEachDuplicate(
        named, [](const RecordEntry& r) { return std::tie(r.type, r.editorId); },
        [&](std::vector<RecordEntry> records) {
            check.duplicateEditorIds.push_back({records.front().type, records.front().editorId, std::move(records)});
        });
}

// The game and the window expect one top-level group per record type.
void FindRepeatedGroups(FileCheck& check) {
    std::map<FourCC, std::vector<std::uint64_t>> byLabel;
    for (const TopLevelGroup& g : check.structure.topLevelGroups) byLabel[g.label].push_back(g.offset);
    for (auto& [label, offsets] : byLabel) {
        if (offsets.size() > 1) check.repeatedGroups.push_back({label, std::move(offsets)});
    }
}

}  // namespace

FileCheck CheckFileBytes(std::string path, std::vector<std::uint8_t> bytes) {
    FileCheck check;
    check.path = std::move(path);
    check.bytes = std::move(bytes);
    check.readable = true;
    check.game = DetectGame(check.bytes);
    if (check.game != FileGame::Oblivion) {
        check.problems = 1;  // it cannot be merged
        return check;
    }
    check.structure = ReadStructure(check.bytes);
    check.references = CheckReferences(check.bytes, check.structure);
    const PluginStructure& s = check.structure;
    check.countDiffers = s.hasHeader && !s.broken && s.header.declaredCount != ItemsPresent(s);
    FindUnresolvedFormIds(check);
    FindDuplicates(check);
    FindRepeatedGroups(check);
    check.mergeLosses = FindMergeLosses(s, ModelLoad(check.bytes));  // docs/behaviour.md: What a merge leaves out, in check
    // docs/behaviour.md: check: problems and warnings.
    check.problems = (s.broken ? 1 : 0) + (check.countDiffers ? 1 : 0) +
                     (check.references.firstUnreadableOffset ? 1 : 0) +
                     static_cast<int>(check.unresolvedFormIds.size() + check.references.broken.size() +
                                      check.duplicateFormIds.size() + check.repeatedGroups.size());
    check.warnings = static_cast<int>(check.duplicateEditorIds.size() + check.mergeLosses.size());
    return check;
}

FileCheck UnreadableFile(std::string path, std::string error) {
    FileCheck check;
    check.path = std::move(path);
    check.error = std::move(error);
    check.problems = 1;
    return check;
}
