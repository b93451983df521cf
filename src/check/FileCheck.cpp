/*
 * Turns one file's bytes into a FileCheck: the game is detected first, and for an Oblivion file
 * the structure is read and each search then appends to one shared list of findings. The searches
 * work from the same PluginStructure, so it must be read before them. Findings copy the record
 * entries, but text such as editor IDs points into the file's bytes, so the check also holds their
 * owner. Another game's file or an unreadable one gets a single finding and no search.
 */
#include "check/FileCheck.h"

#include "check/MergeLosses.h"
#include "check/References.h"
#include "check/StructureReader.h"
#include "format/FormId.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Calls report(first, last) for each run of two or more records that are equal by key.
template <typename Key, typename Report>
void ForEachDuplicate(std::vector<const RecordEntry*> records, Key key, Report report) {
    // The sort must be stable: records with equal keys keep the order they came in, so a run's
    // front is the one met first. FormIDs 5, 3, 5 become 3, 5, 5 and give one report, for the two
    // 5s.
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
void FindUnresolvedFormIds(const PluginStructure& s, std::vector<Finding>& findings) {
    // The masters take the mod indexes from 0 and the file's own comes next: with two masters, 00
    // and 01 are theirs, 02 is the file's, and 03 and above are reported.
    const auto own = static_cast<std::uint32_t>(s.header.masters.size());
    std::map<std::uint32_t, UnresolvedModIndex> byIndex;
    for (const RecordEntry& r : s.records) {
        if (ModIndex(r.formId) <= own) continue;
        UnresolvedModIndex& found = byIndex[ModIndex(r.formId)];
        // The post-increment counts each record, yet only the first one of an index fills in the
        // details.
        if (found.records++ == 0) {
            found.modIndex = ModIndex(r.formId);
            found.mastersNamed = own;
            found.first = r;
        }
    }
    for (auto& [index, found] : byIndex) findings.emplace_back(found);
}

void FindDuplicateFormIds(const PluginStructure& s, std::vector<Finding>& findings) {
    std::vector<const RecordEntry*> all;
    for (const RecordEntry& r : s.records) all.push_back(&r);
    ForEachDuplicate(
        all, [](const RecordEntry& r) { return r.formId; },
        [&](std::vector<RecordEntry> records) {
            // Braced initializers are evaluated from left to right, so front() is read before the
            // vector is moved away.
            findings.emplace_back(DuplicateFormId{records.front().formId, std::move(records)});
        });
}

void FindDuplicateEditorIds(const PluginStructure& s, std::vector<Finding>& findings) {
    std::vector<const RecordEntry*> named;
    // Records without an editor ID are left out; otherwise all unnamed records of a type would
    // count as sharing one.
    for (const RecordEntry& r : s.records)
        if (!r.editorId.empty()) named.push_back(&r);
    ForEachDuplicate(
        named, [](const RecordEntry& r) { return std::tie(r.type, r.editorId); },
        [&](std::vector<RecordEntry> records) {
            findings.emplace_back(DuplicateEditorId{records.front().type, records.front().editorId, std::move(records)});
        });
}

// The game and the window expect one top-level group per record type.
void FindRepeatedGroups(const PluginStructure& s, std::vector<Finding>& findings) {
    std::map<Tag, std::vector<std::uint64_t>> byLabel;
    for (const TopLevelGroup& g : s.topLevelGroups) byLabel[g.label].push_back(g.offset);
    for (auto& [label, offsets] : byLabel) {
        if (offsets.size() > 1) findings.emplace_back(RepeatedGroup{label, std::move(offsets)});
    }
}

// Everything that is looked for in an Oblivion file, in the order the report lists it.
void FindAll(FileCheck& check, ByteSpan bytes) {
    const PluginStructure& s = check.structure;
    std::vector<Finding>& findings = check.findings;
    if (s.broken) findings.emplace_back(BrokenStructure{*s.broken});
    if (s.hasHeader && !s.broken && s.header.declaredCount != ItemsPresent(s))
        findings.emplace_back(CountDiffers{s.header.declaredCount, s.records.size(), s.groupCount});
    FindUnresolvedFormIds(s, findings);
    ReferenceCheck references = CheckReferences(bytes, s);
    check.references = references.references;
    check.unreadableRecords = references.unreadableRecords;
    for (BrokenReferences& broken : references.broken) findings.emplace_back(std::move(broken));
    if (references.firstUnreadableOffset)
        findings.emplace_back(UninflatableRecords{references.unreadableRecords, *references.firstUnreadableOffset});
    if (references.oversized) findings.emplace_back(*references.oversized);
    FindDuplicateFormIds(s, findings);
    FindDuplicateEditorIds(s, findings);
    FindRepeatedGroups(s, findings);
    // docs/behaviour.md: What a merge leaves out, in check
    for (MergeLoss& loss : FindMergeLosses(s, bytes)) findings.emplace_back(std::move(loss));
}

}  // namespace

// docs/behaviour.md: check: problems and warnings.
FileCheck CheckBytes(std::string path, ByteSpan bytes, std::shared_ptr<const void> owner) {
    FileCheck check;
    check.path = std::move(path);
    check.bytes = std::move(owner);
    check.readable = true;
    check.game = DetectGame(bytes);
    if (check.game != FileGame::Oblivion) {
        check.findings.emplace_back(NotOblivion{check.game});  // it cannot be merged
        return check;
    }
    check.structure = ReadStructure(bytes);
    FindAll(check, bytes);
    return check;
}

FileCheck CheckFileBytes(std::string path, std::vector<std::uint8_t> bytes) {
    // The vector goes into shared storage first and the span is taken from there in a statement of
    // its own. Handing held over moves only the pointer, so the span stays valid; reading *held
    // within the call's arguments could come after that move.
    auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const ByteSpan span(*held);
    return CheckBytes(std::move(path), span, std::move(held));
}

FileCheck CheckUnreadable(std::string path, const FileError& error) {
    FileCheck check;
    // The finding copies path, so it has to be built before path is moved; readable keeps its
    // default, false.
    check.findings.emplace_back(UnreadableFile{path, error});
    check.path = std::move(path);
    return check;
}
