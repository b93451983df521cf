#include "check/FileCheck.h"

#include "check/FormIdText.h"
#include "check/References.h"
#include "check/ShownText.h"
#include "check/StructureReader.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

using nlohmann::json;

namespace {

std::string Str(std::uint64_t value) { return std::to_string(value); }
std::string_view TypeText(const FourCC& type) { return {type.data(), type.size()}; }

std::string VersionText(float version) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(version));
    const std::string shown = text;
    return shown.find_first_of(".en") == std::string::npos ? shown + ".0" : shown;  // "1.0", not "1"
}

std::string Plural(std::uint64_t count, const std::string& one, const std::string& many) {
    return Str(count) + " " + (count == 1 ? one : many);
}

class FileReporter {
public:
    explicit FileReporter(FileCheck& check) : check_(check), s_(check.structure) {}

    void Run() {
        ReportFormat();
        if (check_.format != FileGame::Oblivion) return;
        ReportStructure();
        ReportHeader();
        ReportUnresolvedFormIds();
        ReportReferences();
        ReportDuplicateFormIds();
        ReportDuplicateEditorIds();
        ReportRepeatedGroups();
        ReportCounts();
    }

private:
    void Problem(std::string line) {
        check_.findings.push_back({true, std::move(line)});
        ++check_.problems;
    }
    void Fact(std::string line) { check_.findings.push_back({false, std::move(line)}); }

    // Each line a problem; the text shows the first few and says how many more there are.
    void Problems(const std::vector<std::string>& lines, const std::string& what) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i < kListedInText)
                Problem(lines[i]);
            else
                ++check_.problems;
        }
        if (lines.size() > kListedInText) {
            check_.findings.push_back({true, "... and " + Str(lines.size() - kListedInText) + " more " + what});
        }
    }

    void ReportFormat() {
        check_.json["format"] = GameKey(check_.format);
        if (check_.format == FileGame::Oblivion) {
            Fact("format: " + GameDescription(check_.format));
        } else {
            Problem("format: " + GameDescription(check_.format) + "; it is not checked further");
        }
    }

    void ReportStructure() {
        if (!s_.broken) {
            check_.json["structure"] = {{"sound", true}};
            Fact("structure: sound");
            return;
        }
        check_.json["structure"] = {{"sound", false}, {"offset", s_.broken->offset}, {"expected", s_.broken->expected}};
        Problem("structure: broken at byte " + Str(s_.broken->offset) + ": " + s_.broken->expected);
    }

    void ReportHeader() {
        if (!s_.hasHeader) return;
        const HeaderRecordInfo& h = s_.header;
        const std::uint64_t present = s_.records.size() + s_.groupCount;
        json masters = json::array();
        for (std::string_view m : h.masters) masters.push_back(Windows1252ToUtf8(m));
        check_.json["header"] = {{"version", std::stod(VersionText(h.version))},
                                 {"masterFlag", h.master},
                                 {"declaredCount", h.declaredCount},
                                 {"actualCount", present},
                                 {"nextObjectId", h.nextObjectId},
                                 {"masters", masters}};
        const std::string counted = s_.broken ? " read before the break" : " present";
        if (!s_.broken && h.declaredCount != present) {
            Problem("header: declares " + Plural(h.declaredCount, "record or group", "records and groups") +
                    ", but the file holds " + Str(present) + " (" + Plural(s_.records.size(), "record", "records") +
                    ", " + Plural(s_.groupCount, "group", "groups") + ")");
        }
        Fact("header: version " + VersionText(h.version) + (h.master ? ", master flag set" : "") + ", " +
             Str(h.declaredCount) + " records and groups declared, " + Str(present) + counted + ", next object ID " +
             FormIdText(h.nextObjectId));
        if (h.masters.empty()) {
            Fact("masters: none");
            return;
        }
        std::string line = "masters: ";
        for (std::size_t i = 0; i < h.masters.size(); ++i) {
            line += (i ? ", " : "") + ModIndexText(static_cast<std::uint32_t>(i)) + " " + Quoted(h.masters[i]);
        }
        Fact(line);
    }

    void ReportCounts() {
        json groups = json::array();
        std::string line;
        std::uint64_t compressed = 0;
        for (const TopLevelGroup& g : s_.topLevelGroups) {
            groups.push_back({{"label", Windows1252ToUtf8(TypeText(g.label))},
                              {"offset", g.offset},
                              {"records", g.records},
                              {"compressed", g.compressed}});
            line += (line.empty() ? "" : ", ") + ShownText(TypeText(g.label)) + " " + Str(g.records);
            compressed += g.compressed;
        }
        check_.json["groups"] = groups;
        check_.json["records"] = s_.records.size();
        check_.json["compressedRecords"] = compressed;
        Fact("top-level groups (" + Str(s_.topLevelGroups.size()) + ", with their records)" +
             (line.empty() ? "" : ": " + line));
        Fact("compressed records: " + Str(compressed));
    }

    // Mod indexes beyond the masters name no file: the game cannot resolve these FormIDs.
    void ReportUnresolvedFormIds() {
        const std::uint32_t own = static_cast<std::uint32_t>(s_.header.masters.size());
        std::map<std::uint32_t, std::pair<std::uint64_t, const RecordEntry*>> byIndex;
        for (const RecordEntry& r : s_.records) {
            if (ModIndex(r.formId) <= own) continue;
            auto& [count, first] = byIndex[ModIndex(r.formId)];
            if (count++ == 0) first = &r;
        }
        json list = json::array();
        std::vector<std::string> lines;
        for (const auto& [index, found] : byIndex) {
            const RecordEntry& first = *found.second;
            list.push_back({{"modIndex", index},
                            {"records", found.first},
                            {"first",
                             {{"formId", FormIdText(first.formId)},
                              {"type", Windows1252ToUtf8(TypeText(first.type))},
                              {"offset", first.offset}}}});
            lines.push_back("FormIDs of mod index " + ModIndexText(index) + " name no master (the file names " +
                            Plural(own, "master", "masters") + "): " + Plural(found.first, "record", "records") +
                            ", the first " + ShownText(TypeText(first.type)) + " " + FormIdText(first.formId) +
                            " at byte " + Str(first.offset));
        }
        check_.json["unresolvedFormIds"] = list;
        Problems(lines, "mod indexes that name no master");
    }

    // The references the records' subrecords make, and those that point nowhere.
    void ReportReferences() {
        const ReferenceCheck& references = check_.references;
        const std::string own = ModIndexText(static_cast<std::uint32_t>(s_.header.masters.size()));
        json list = json::array();
        std::vector<std::string> lines;
        for (const BrokenReferences& b : references.broken) {
            const bool noMaster = b.problem == ReferenceProblem::NamesNoMaster;
            list.push_back({{"problem", noMaster ? "namesNoMaster" : "noSuchRecord"},
                            {"recordType", Windows1252ToUtf8(TypeText(b.recordType))},
                            {"subrecord", Windows1252ToUtf8(TypeText(b.subrecord))},
                            {"count", b.count},
                            {"first",
                             {{"formId", FormIdText(b.firstFormId)},
                              {"recordFormId", FormIdText(b.firstRecordFormId)},
                              {"recordOffset", b.firstRecordOffset},
                              {"dataOffset", b.firstDataOffset}}}});
            const std::string what = noMaster ? "name no master (the file names " +
                                                    Plural(s_.header.masters.size(), "master", "masters") + ")"
                                              : "point to no record of the file (mod index " + own + " is its own)";
            lines.push_back(ShownText(TypeText(b.recordType)) + " " + ShownText(TypeText(b.subrecord)) +
                            " references " + what + ": " + Str(b.count) + ", the first " + FormIdText(b.firstFormId) +
                            " in " + ShownText(TypeText(b.recordType)) + " " + FormIdText(b.firstRecordFormId) +
                            " at byte " + Str(b.firstRecordOffset) + ", data offset " + Str(b.firstDataOffset));
        }
        check_.json["references"] = {{"count", references.references},
                                     {"broken", list},
                                     {"unreadableRecords", references.unreadableRecords}};
        Problems(lines, "kinds of broken references");
        if (references.firstUnreadableOffset) {
            Problem("compressed records whose data does not inflate: " + Str(references.unreadableRecords) +
                    ", the first at byte " + Str(*references.firstUnreadableOffset));
        }
        Fact("references: " + Str(references.references) + " in the records' subrecords");
    }

    // Calls report(first, last) for each run of two or more records that are equal by key.
    template <typename Key, typename Report>
    void ForEachDuplicate(std::vector<const RecordEntry*> records, Key key, Report report) {
        std::stable_sort(records.begin(), records.end(),
                         [&](const RecordEntry* a, const RecordEntry* b) { return key(*a) < key(*b); });
        for (auto run = records.begin(); run != records.end();) {
            auto end = std::find_if(run, records.end(), [&](const RecordEntry* r) { return key(*r) != key(**run); });
            if (end - run > 1) report(run, end);
            run = end;
        }
    }

    static std::string Places(std::vector<const RecordEntry*>::const_iterator first,
                              std::vector<const RecordEntry*>::const_iterator last, json& offsets) {
        std::string text;
        std::size_t shown = 0;
        for (auto r = first; r != last; ++r, ++shown) {
            offsets.push_back((*r)->offset);
            if (shown < 5)
                text += (shown ? ", " : "") + ShownText(TypeText((*r)->type)) + " at byte " + Str((*r)->offset);
        }
        if (shown > 5) text += ", ...";
        return text;
    }

    void ReportDuplicateFormIds() {
        std::vector<const RecordEntry*> all;
        for (const RecordEntry& r : s_.records) all.push_back(&r);
        json list = json::array();
        std::vector<std::string> lines;
        ForEachDuplicate(
            all, [](const RecordEntry& r) { return r.formId; },
            [&](auto first, auto last) {
                json offsets = json::array();
                const std::string places = Places(first, last, offsets);
                list.push_back({{"formId", FormIdText((*first)->formId)}, {"offsets", offsets}});
                lines.push_back("FormID " + FormIdText((*first)->formId) + " is on " + Str(last - first) +
                                " records: " + places);
            });
        check_.json["duplicateFormIds"] = list;
        Problems(lines, "duplicated FormIDs");
    }

    void ReportDuplicateEditorIds() {
        std::vector<const RecordEntry*> named;
        for (const RecordEntry& r : s_.records) {
            if (!r.editorId.empty()) named.push_back(&r);
        }
        json list = json::array();
        std::vector<std::string> lines;
        ForEachDuplicate(
            named, [](const RecordEntry& r) { return std::tie(r.type, r.editorId); },
            [&](auto first, auto last) {
                json offsets = json::array();
                const std::string places = Places(first, last, offsets);
                list.push_back({{"type", Windows1252ToUtf8(TypeText((*first)->type))},
                                {"editorId", Windows1252ToUtf8((*first)->editorId)},
                                {"offsets", offsets}});
                lines.push_back("editor ID " + Quoted((*first)->editorId) + " is on " + Str(last - first) + " " +
                                ShownText(TypeText((*first)->type)) + " records: " + places);
            });
        check_.json["duplicateEditorIds"] = list;
        Problems(lines, "repeated editor IDs");
    }

    // The game and the window expect one top-level group per record type.
    void ReportRepeatedGroups() {
        std::map<FourCC, std::vector<std::uint64_t>> byLabel;
        for (const TopLevelGroup& g : s_.topLevelGroups) byLabel[g.label].push_back(g.offset);
        json list = json::array();
        std::vector<std::string> lines;
        for (const auto& [label, offsets] : byLabel) {
            if (offsets.size() < 2) continue;
            list.push_back({{"label", Windows1252ToUtf8(TypeText(label))}, {"offsets", offsets}});
            std::string places;
            for (std::uint64_t o : offsets) places += (places.empty() ? "" : ", ") + Str(o);
            lines.push_back("top-level group " + Quoted(TypeText(label)) + " appears " + Str(offsets.size()) +
                            " times, at bytes " + places);
        }
        check_.json["repeatedGroups"] = list;
        Problems(lines, "repeated top-level groups");
    }

    FileCheck& check_;
    const PluginStructure& s_;
};

}  // namespace

FileCheck CheckFileBytes(std::string path, std::vector<std::uint8_t> bytes) {
    FileCheck check;
    check.path = std::move(path);
    check.bytes = std::move(bytes);
    check.readable = true;
    check.json["file"] = ProgramTextToUtf8(check.path);  // as tree --json shows it
    check.format = DetectGame(check.bytes);
    if (check.format == FileGame::Oblivion) {
        check.structure = ReadStructure(check.bytes);
        check.references = CheckReferences(check.bytes, check.structure);
    }
    FileReporter(check).Run();
    PutProblemsFirst(check.findings);
    check.json["problems"] = check.problems;
    return check;
}

FileCheck UnreadableFile(std::string path, const std::string& error) {
    FileCheck check;
    check.path = std::move(path);
    check.json = {{"file", ProgramTextToUtf8(check.path)}, {"error", error}, {"problems", 1}};
    check.findings.push_back({true, "Cannot open " + check.path + ": " + error});
    check.problems = 1;
    return check;
}
