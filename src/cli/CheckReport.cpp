#include "cli/CheckReport.h"

#include "cli/BreakText.h"
#include "cli/FormIdText.h"
#include "cli/GameText.h"
#include "cli/ShownText.h"
#include "platform/Windows1252.h"

#include <cstdio>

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

const char* SeverityKey(Severity severity) { return severity == Severity::Problem ? "problem" : "warning"; }

// The lines of the text report, and the JSON list that gives each finding's severity and, as a
// JSON pointer, where its data stands in the report's object.
class Lines {
public:
    struct Named {
        std::string at;
        std::string line;
    };

    explicit Lines(std::vector<Finding>& findings) : findings_(findings) {}

    void Add(Severity severity, const std::string& at, std::string line) {
        named_.emplace_back(severity, at);
        findings_.push_back({severity, std::move(line)});
    }
    void Fact(std::string line) { findings_.push_back({Severity::Fact, std::move(line)}); }
    // One finding for each line; the text shows the first few and says how many more there are.
    void Several(Severity severity, const std::vector<Named>& lines, const std::string& what) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            named_.emplace_back(severity, lines[i].at);
            if (i < kListedInText) findings_.push_back({severity, lines[i].line});
        }
        if (lines.size() > kListedInText)
            findings_.push_back({severity, "... and " + Str(lines.size() - kListedInText) + " more " + what});
    }
    // As above, the i-th line's data at /key/i.
    void Several(Severity severity, const std::string& key, const std::vector<std::string>& lines,
                 const std::string& what) {
        std::vector<Named> named;
        for (std::size_t i = 0; i < lines.size(); ++i) named.push_back({key + "/" + Str(i), lines[i]});
        Several(severity, named, what);
    }
    // The findings, problems first, as the report's "findings".
    void WriteFindings(json& report) const {
        json list = json::array();
        for (Severity severity : {Severity::Problem, Severity::Warning}) {
            for (const auto& [s, at] : named_)
                if (s == severity) list.push_back({{"severity", SeverityKey(s)}, {"at", at}});
        }
        report["findings"] = std::move(list);
    }

private:
    std::vector<Finding>& findings_;
    std::vector<std::pair<Severity, std::string>> named_;
};

// The places of records that share a key: every offset in offsets, the first five in the text.
std::string Places(const std::vector<RecordEntry>& records, json& offsets) {
    std::string text;
    std::size_t shown = 0;
    for (const RecordEntry& r : records) {
        offsets.push_back(r.offset);
        if (shown < 5) text += (shown ? ", " : "") + ShownText(TypeText(r.type)) + " at byte " + Str(r.offset);
        ++shown;
    }
    if (shown > 5) text += ", ...";
    return text;
}

class FileReporter {
public:
    FileReporter(const FileCheck& check, CheckReport& out)
        : check_(check), s_(check.structure), json_(out.json), lines_(out.findings) {}

    void Run() {
        json_["file"] = ProgramTextToUtf8(check_.path);  // as tree --json shows it
        if (!check_.readable) {
            json_["error"] = check_.error;
            lines_.Add(Severity::Problem, "/error", "Cannot open " + check_.path + ": " + check_.error);
            Count();
            return;
        }
        ReportFormat();
        if (check_.game == FileGame::Oblivion) {
            ReportStructure();
            ReportHeader();
            ReportUnresolvedFormIds();
            ReportReferences();
            ReportDuplicateFormIds();
            ReportDuplicateEditorIds();
            ReportRepeatedGroups();
            ReportMergeLosses();
            ReportCounts();
        }
        Count();
    }

private:
    void Count() {
        json_["problems"] = check_.problems;
        json_["warnings"] = check_.warnings;
        lines_.WriteFindings(json_);
    }

    void ReportFormat() {
        json_["format"] = GameKey(check_.game);
        if (check_.game == FileGame::Oblivion) {
            lines_.Fact("format: " + GameDescription(check_.game));
        } else {
            lines_.Add(Severity::Problem, "/format", "format: " + GameDescription(check_.game) + "; it is not checked further");
        }
    }

    void ReportStructure() {
        if (!s_.broken) {
            json_["structure"] = {{"sound", true}};
            lines_.Fact("structure: sound");
            return;
        }
        const std::string expected = ExpectedText(*s_.broken);
        json_["structure"] = {{"sound", false}, {"offset", s_.broken->offset}, {"expected", expected}};
        lines_.Add(Severity::Problem, "/structure", "structure: broken at byte " + Str(s_.broken->offset) + ": " + expected);
    }

    void ReportHeader() {
        if (!s_.hasHeader) return;
        const HeaderRecordInfo& h = s_.header;
        const std::uint64_t present = ItemsPresent(s_);
        json masters = json::array();
        for (std::string_view m : h.masters) masters.push_back(Windows1252ToUtf8(m));
        json_["header"] = {{"version", std::stod(VersionText(h.version))},
                           {"masterFlag", h.master},
                           {"declaredCount", h.declaredCount},
                           {"actualCount", present},
                           {"nextObjectId", h.nextObjectId},
                           {"masters", masters}};
        const std::string counted = s_.broken ? " read before the break" : " present";
        if (check_.countDiffers) {
            lines_.Add(Severity::Problem, "/header", "header: declares " + Plural(h.declaredCount, "record or group", "records and groups") +
                           ", but the file holds " + Str(present) + " (" + Plural(s_.records.size(), "record", "records") +
                           ", " + Plural(s_.groupCount, "group", "groups") + ")");
        }
        lines_.Fact("header: version " + VersionText(h.version) + (h.master ? ", master flag set" : "") + ", " +
                    Str(h.declaredCount) + " records and groups declared, " + Str(present) + counted +
                    ", next object ID " + FormIdText(h.nextObjectId));
        if (h.masters.empty()) {
            lines_.Fact("masters: none");
            return;
        }
        std::string line = "masters: ";
        for (std::size_t i = 0; i < h.masters.size(); ++i) {
            line += (i ? ", " : "") + ModIndexText(static_cast<std::uint32_t>(i)) + " " + Quoted(h.masters[i]);
        }
        lines_.Fact(line);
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
        json_["groups"] = groups;
        json_["records"] = s_.records.size();
        json_["compressedRecords"] = compressed;
        lines_.Fact("top-level groups (" + Str(s_.topLevelGroups.size()) + ", with their records)" +
                    (line.empty() ? "" : ": " + line));
        lines_.Fact("compressed records: " + Str(compressed));
    }

    void ReportUnresolvedFormIds() {
        const auto own = static_cast<std::uint32_t>(s_.header.masters.size());
        json list = json::array();
        std::vector<std::string> lines;
        for (const UnresolvedModIndex& u : check_.unresolvedFormIds) {
            list.push_back({{"modIndex", u.modIndex},
                            {"records", u.records},
                            {"first",
                             {{"formId", FormIdText(u.first.formId)},
                              {"type", Windows1252ToUtf8(TypeText(u.first.type))},
                              {"offset", u.first.offset}}}});
            lines.push_back("FormIDs of mod index " + ModIndexText(u.modIndex) + " name no master (the file names " +
                            Plural(own, "master", "masters") + "): " + Plural(u.records, "record", "records") +
                            ", the first " + ShownText(TypeText(u.first.type)) + " " + FormIdText(u.first.formId) +
                            " at byte " + Str(u.first.offset));
        }
        json_["unresolvedFormIds"] = list;
        lines_.Several(Severity::Problem, "/unresolvedFormIds", lines, "mod indexes that name no master");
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
        json_["references"] = {{"count", references.references},
                               {"broken", list},
                               {"unreadableRecords", references.unreadableRecords}};
        lines_.Several(Severity::Problem, "/references/broken", lines, "kinds of broken references");
        if (references.firstUnreadableOffset) {
            lines_.Add(Severity::Problem, "/references/unreadableRecords", "compressed records whose data does not inflate: " + Str(references.unreadableRecords) +
                           ", the first at byte " + Str(*references.firstUnreadableOffset));
        }
        lines_.Fact("references: " + Str(references.references) + " in the records' subrecords");
    }

    void ReportDuplicateFormIds() {
        json list = json::array();
        std::vector<std::string> lines;
        for (const DuplicateFormId& d : check_.duplicateFormIds) {
            json offsets = json::array();
            const std::string places = Places(d.records, offsets);
            list.push_back({{"formId", FormIdText(d.formId)}, {"offsets", offsets}});
            lines.push_back("FormID " + FormIdText(d.formId) + " is on " + Str(d.records.size()) + " records: " + places);
        }
        json_["duplicateFormIds"] = list;
        lines_.Several(Severity::Problem, "/duplicateFormIds", lines, "duplicated FormIDs");
    }

    void ReportDuplicateEditorIds() {
        json list = json::array();
        std::vector<std::string> lines;
        for (const DuplicateEditorId& d : check_.duplicateEditorIds) {
            json offsets = json::array();
            const std::string places = Places(d.records, offsets);
            list.push_back({{"type", Windows1252ToUtf8(TypeText(d.type))},
                            {"editorId", Windows1252ToUtf8(d.editorId)},
                            {"offsets", offsets}});
            lines.push_back("editor ID " + Quoted(d.editorId) + " is on " + Str(d.records.size()) + " " +
                            ShownText(TypeText(d.type)) + " records: " + places);
        }
        json_["duplicateEditorIds"] = list;
        lines_.Several(Severity::Warning, "/duplicateEditorIds", lines, "repeated editor IDs");
    }

    void ReportRepeatedGroups() {
        json list = json::array();
        std::vector<std::string> lines;
        for (const RepeatedGroup& g : check_.repeatedGroups) {
            list.push_back({{"label", Windows1252ToUtf8(TypeText(g.label))}, {"offsets", g.offsets}});
            std::string places;
            for (std::uint64_t o : g.offsets) places += (places.empty() ? "" : ", ") + Str(o);
            lines.push_back("top-level group " + Quoted(TypeText(g.label)) + " appears " + Str(g.offsets.size()) +
                            " times, at bytes " + places);
        }
        json_["repeatedGroups"] = list;
        lines_.Several(Severity::Problem, "/repeatedGroups", lines, "repeated top-level groups");
    }

    // What a merge of each group leaves out, kind by kind.
    void ReportMergeLosses() {
        json list = json::array();
        std::vector<std::string> lines;
        for (const MergeLoss& loss : check_.mergeLosses) {
            const TopLevelGroup& group = s_.topLevelGroups[loss.topLevelGroup];
            list.push_back({{"group", Windows1252ToUtf8(TypeText(group.label))},
                            {"groupOffset", group.offset},
                            {"kind", LossKey(loss.kind)},
                            {"records", loss.count},
                            {"first",
                             {{"formId", FormIdText(loss.first.formId)},
                              {"type", Windows1252ToUtf8(TypeText(loss.first.type))},
                              {"offset", loss.first.offset}}}});
            const std::string first = ", the first " + ShownText(TypeText(loss.first.type)) + " " +
                                      FormIdText(loss.first.formId) + " at byte " + Str(loss.first.offset);
            const std::string where = "top-level group " + Quoted(TypeText(group.label)) + " at byte " + Str(group.offset);
            if (loss.kind == LossKind::GroupNotShown) {
                lines.push_back(where + ": the file browser shows no node for it, so no merge carries its " +
                                Plural(loss.count, "record", "records") + first);
            } else {
                lines.push_back(where + ": a merge of it leaves out " + LossText(loss, group.label) + first +
                                ": a game-ready merge keeps them");
            }
        }
        json_["mergeLosses"] = list;
        lines_.Several(Severity::Warning, "/mergeLosses", lines, "kinds of records a merge leaves out");
    }

    static std::string LossKey(LossKind kind) {
        switch (kind) {
            case LossKind::GroupNotShown:
                return "groupNotShown";
            case LossKind::WorldChildren:
                return "worldChildren";
            case LossKind::CellChildren:
                return "cellChildren";
            case LossKind::TopicChildren:
                return "topicChildren";
            case LossKind::NotFound:
                return "notFound";
            case LossKind::OtherType:
                break;
        }
        return "otherType";
    }

    static std::string LossText(const MergeLoss& loss, const FourCC& label) {
        const std::string type = ShownText(TypeText(label));
        switch (loss.kind) {
            case LossKind::WorldChildren:
                return Plural(loss.count, "nested child of worlds", "nested children of worlds");
            case LossKind::CellChildren:
                return Plural(loss.count, "nested child of cells", "nested children of cells");
            case LossKind::TopicChildren:
                return Plural(loss.count, "nested child of topics", "nested children of topics");
            case LossKind::NotFound:
                // A worldspace is carried only as a world object, which also needs its
                // world-children group right after it.
                return Plural(loss.count, type + " record", type + " records") +
                       (TypeText(label) == "WRLD" ? " the word walk makes no world object of"
                                                  : " the word walk does not find");
            case LossKind::GroupNotShown:
            case LossKind::OtherType:
                break;
        }
        return Plural(loss.count, "record", "records") + " of another type than " + type;
    }

    const FileCheck& check_;
    const PluginStructure& s_;
    json& json_;
    Lines lines_;
};

class TogetherReporter {
public:
    TogetherReporter(const std::vector<FileCheck>& files, const TogetherCheck& check, CheckReport& out)
        : files_(files), check_(check), json_(out.json), lines_(out.findings) {}

    void Run() {
        json paths = json::array();
        for (const FileCheck& f : files_) paths.push_back(ProgramTextToUtf8(f.path));
        json_["together"] = paths;
        ReportCollisions();
        ReportLostMasters();
        json_["problems"] = check_.problems;
        json_["warnings"] = check_.warnings;
        lines_.WriteFindings(json_);
    }

private:
    std::string FileList(const std::vector<std::size_t>& indexes, json& list) const {
        std::string text;
        for (std::size_t i : indexes) {
            list.push_back(ProgramTextToUtf8(files_[i].path));
            text += (text.empty() ? "" : ", ") + files_[i].path;
        }
        return text;
    }

    void ReportCollisions() {
        json formIds = json::array();
        std::vector<std::string> formIdLines;
        for (const SharedFormId& shared : check_.formIdCollisions) {
            json list = json::array();
            const std::string names = FileList(shared.files, list);
            formIds.push_back({{"formId", FormIdText(shared.formId)}, {"files", list}});
            formIdLines.push_back("FormID " + FormIdText(shared.formId) + " is defined in " + names);
        }
        json_["formIdCollisions"] = formIds;
        lines_.Several(Severity::Problem, "/formIdCollisions", formIdLines, "FormIDs defined in more than one file");

        json editorIds = json::array();
        std::vector<std::string> editorIdLines;
        for (const SharedEditorId& shared : check_.editorIdCollisions) {
            json list = json::array();
            const std::string names = FileList(shared.files, list);
            editorIds.push_back({{"type", Windows1252ToUtf8(TypeText(shared.type))},
                                 {"editorId", Windows1252ToUtf8(shared.editorId)},
                                 {"files", list}});
            editorIdLines.push_back("editor ID " + Quoted(shared.editorId) + " (" + ShownText(TypeText(shared.type)) +
                                    ") is defined in " + names);
        }
        json_["editorIdCollisions"] = editorIds;
        lines_.Several(Severity::Warning, "/editorIdCollisions", editorIdLines,
                       "editor IDs defined in more than one file");
        if (formIdLines.empty() && editorIdLines.empty()) {
            lines_.Fact("no FormID or editor ID is defined in more than one file");
        }
    }

    void ReportLostMasters() {
        json lostList = json::array();
        std::vector<Lines::Named> referred, unused;
        for (const LostMaster& lost : check_.lostMasters) {
            json namedBy = json::array();
            const std::string names = FileList(lost.namedBy, namedBy);
            const std::string at = "/lostMasters/" + Str(lostList.size());
            lostList.push_back(
                {{"master", Windows1252ToUtf8(lost.name)}, {"namedBy", namedBy}, {"records", lost.records}});
            const std::string master = "master " + Quoted(lost.name) + " (named by " + names + ") is not named by a merged file";
            if (lost.records > 0) {
                referred.push_back({at, master + ": " + Str(lost.records) +
                                            (lost.records == 1 ? " record that refers" : " records that refer") +
                                            " to it will point elsewhere"});
            } else {
                unused.push_back({at, master + "; no record refers to it"});
            }
        }
        json moved = json::array();
        std::vector<std::string> movedLines;
        for (const OwnRecordsWithoutMaster& own : check_.ownRecordsWithoutMaster) {
            const std::string& path = files_[own.file].path;
            moved.push_back({{"file", ProgramTextToUtf8(path)}, {"modIndex", own.modIndex}, {"records", own.records}});
            movedLines.push_back(path + ": " + Str(own.records) + " of its own records carry mod index " +
                                 ModIndexText(own.modIndex) + ", which a merged file names no master for");
        }
        json_["lostMasters"] = lostList;
        json_["ownRecordsWithoutMaster"] = moved;
        lines_.Several(Severity::Problem, referred, "masters");
        lines_.Several(Severity::Warning, unused, "masters");
        lines_.Several(Severity::Problem, "/ownRecordsWithoutMaster", movedLines, "files");
    }

    const std::vector<FileCheck>& files_;
    const TogetherCheck& check_;
    json& json_;
    Lines lines_;
};

}  // namespace

CheckReport ReportFile(const FileCheck& check) {
    CheckReport report;
    FileReporter(check, report).Run();
    PutProblemsFirst(report.findings);
    return report;
}

CheckReport ReportTogether(const std::vector<FileCheck>& files, const TogetherCheck& together) {
    CheckReport report;
    TogetherReporter(files, together, report).Run();
    PutProblemsFirst(report.findings);
    return report;
}
