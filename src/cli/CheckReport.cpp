/*
 * Builds the report of one file, or of several files together, as a JSON object and as text lines
 * at the same time. For one file, FileFacts first writes what is known into the object and
 * collects its lines, then PutFindings adds the findings to the same object and places their lines
 * ahead of those facts. The report of the files together takes the same last step with a single
 * possible fact. Nothing is printed here: the caller chooses the JSON or the lines. The JSON lists
 * every finding, while the text shortens long runs.
 */
#include "cli/CheckReport.h"

#include "cli/FindingJson.h"
#include "cli/FindingText.h"
#include "cli/GameText.h"
#include "cli/ShownText.h"
#include "formids/MessageText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cstdio>

using nlohmann::json;

namespace {

std::string Str(std::uint64_t value) { return std::to_string(value); }

// Six significant digits hide the float's rounding, so a stored 0.8 reads "0.8" and not
// "0.800000011920929". A whole number gets ".0" added; text with a point, an exponent ("1e+10") or
// an "n" ("inf", "nan") is left as it is.
std::string VersionText(float version) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(version));
    const std::string shown = text;
    return shown.find_first_of(".en") == std::string::npos ? shown + ".0" : shown;  // "1.0", not "1"
}

const char* SeverityKey(Severity severity) { return severity == Severity::Problem ? "problem" : "warning"; }

// The findings into the report: each one's data into its object, the list of them with their
// severities and places, their counts, and their lines before the facts, problems first; in the
// text, a long run of one kind is cut.
void PutFindings(const std::vector<Finding>& findings, std::vector<ReportLine> facts, CheckReport& report) {
    // Points into the caller's findings, which must stay in place until the report is filled.
    struct Placed {
        const Finding* finding;
        std::string at;
    };
    std::vector<Placed> placed;
    // Done before the sorting, so the data goes into the object in the order the findings were
    // made; the place that PutFinding returns is kept for the list below.
    for (const Finding& f : findings) placed.push_back({&f, PutFinding(f, report.json)});
    // Relies on Problem coming before Warning in the enum. The sort is stable, so findings of one
    // severity keep their order and neighbours of one kind stay together.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return SeverityOf(*a.finding) < SeverityOf(*b.finding);
    });
    json list = json::array();
    for (auto run = placed.begin(); run != placed.end();) {
        // A run is a stretch of neighbours that hold the same alternative of the variant. A kind
        // that comes back after another one starts a new run with its own limit.
        const auto end = std::find_if(run, placed.end(), [&](const Placed& p) {
            return p.finding->index() != run->finding->index();
        });
        // Severity goes by kind, so the first finding speaks for the whole run.
        const Severity severity = SeverityOf(*run->finding);
        for (auto p = run; p != end; ++p) {
            list.push_back({{"severity", SeverityKey(severity)}, {"at", p->at}});
            // The list above takes each finding, the text only the first kListedInText of a run.
            // Were the limit 20, a run of 25 would give 20 lines and one more line for the other
            // 5.
            if (p - run < static_cast<std::ptrdiff_t>(kListedInText))
                report.lines.push_back({severity, FindingLine(*p->finding)});
        }
        const auto shown = static_cast<std::size_t>(end - run);
        if (shown > kListedInText)
            report.lines.push_back({severity, MoreFindingsLine(*run->finding, shown - kListedInText)});
        run = end;
    }
    report.json["findings"] = std::move(list);
    // Counted from all the findings, so shortening the text does not change the totals.
    report.json["problems"] = CountOf(findings, Severity::Problem);
    report.json["warnings"] = CountOf(findings, Severity::Warning);
    for (ReportLine& fact : facts) report.lines.push_back(std::move(fact));
}

// What is known of one file, beside its findings.
class FileFacts {
public:
    // Keeps references only, so the check and the JSON object must outlive it; ReportFile uses it
    // as a temporary within one statement.
    FileFacts(const FileCheck& check, json& report) : check_(check), s_(check.structure), json_(report) {}

    std::vector<ReportLine> Run() {
        json_["file"] = ProgramTextToUtf8(check_.path);  // as tree --json shows it
        // An unreadable file gets no facts, only its path; the reason stands among its findings,
        // which PutFindings adds afterwards.
        if (!check_.readable) return {};
        json_["format"] = GameKey(check_.game);
        if (check_.game != FileGame::Oblivion) return {};  // the finding says what it is
        Fact("format: " + GameDescription(check_.game));
        PutFileFindingLists(json_);
        if (!s_.broken) {
            json_["structure"] = {{"sound", true}};
            Fact("structure: sound");
        }
        Header();
        // Set member by member, which leaves anything else already under "references" in place;
        // assigning a whole object would replace it.
        json_["references"]["count"] = check_.references;
        json_["references"]["unreadableRecords"] = check_.unreadableRecords;
        Fact("references: " + Str(check_.references) + " in the records' subrecords");
        Groups();
        // Moves the collected lines out, so Run is meant for one call per object.
        return std::move(lines_);
    }

private:
    void Fact(std::string line) { lines_.push_back({std::nullopt, std::move(line)}); }

    void Header() {
        // Without a header record the report has neither a "header" entry nor lines on version and
        // masters.
        if (!s_.hasHeader) return;
        const HeaderRecordInfo& h = s_.header;
        const std::uint64_t present = ItemsPresent(s_);
        json masters = json::array();
        for (std::string_view m : h.masters) masters.push_back(Windows1252ToUtf8(m));
        // The version goes through its text and back so that JSON shows the same short number as
        // the text, 0.8 for instance, and not the float's longer expansion.
        json_["header"] = {{"version", std::stod(VersionText(h.version))},
                           {"masterFlag", h.master},
                           {"declaredCount", h.declaredCount},
                           {"actualCount", present},
                           {"nextObjectId", h.nextObjectId},
                           {"masters", masters}};
        // After a break the rest of the file was not read, so the count covers only what came
        // before it, and the wording says so.
        const std::string counted = s_.broken ? " read before the break" : " present";
        Fact("header: version " + VersionText(h.version) + (h.master ? ", master flag set" : "") + ", " +
             Str(h.declaredCount) + " records and groups declared, " + Str(present) + counted + ", next object ID " +
             HexText(h.nextObjectId));
        if (h.masters.empty()) {
            Fact("masters: none");
            return;
        }
        std::string line = "masters: ";
        // The number before each name is its position in the list, counted from 0, which is the
        // mod index that the file's FormIDs use for that master.
        for (std::size_t i = 0; i < h.masters.size(); ++i)
            line += (i ? ", " : "") + HexText(static_cast<std::uint32_t>(i), 2) + " " + Quoted(h.masters[i]);
        Fact(line);
    }

    void Groups() {
        json groups = json::array();
        std::string line;
        std::uint64_t compressed = 0;
        for (const TopLevelGroup& g : s_.topLevelGroups) {
            groups.push_back({{"label", Windows1252ToUtf8(g.label.Text())},
                              {"offset", g.offset},
                              {"records", g.records},
                              {"compressed", g.compressed}});
            line += (line.empty() ? "" : ", ") + ShownText(g.label.Text()) + " " + Str(g.records);
            // The total is the sum over the top-level groups, whereas "records" below is the
            // number of all records the reader listed.
            compressed += g.compressed;
        }
        json_["groups"] = groups;
        json_["records"] = s_.records.size();
        json_["compressedRecords"] = compressed;
        // A file without groups leaves the line empty, and the colon is dropped with it:
        // "top-level groups (0, with their records)".
        Fact("top-level groups (" + Str(s_.topLevelGroups.size()) + ", with their records)" +
             (line.empty() ? "" : ": " + line));
        Fact("compressed records: " + Str(compressed));
    }

    const FileCheck& check_;
    const PluginStructure& s_;
    json& json_;
    std::vector<ReportLine> lines_;
};

}  // namespace

CheckReport ReportFile(const FileCheck& check) {
    CheckReport report;
    // Has to come before PutFindings, which takes the facts and adds to the object that this step
    // began.
    std::vector<ReportLine> facts = FileFacts(check, report.json).Run();
    PutFindings(check.findings, std::move(facts), report);
    return report;
}

// Also called for a single file, with no findings: the JSON form still needs this object, to which
// the caller adds the totals.
CheckReport ReportTogether(const std::vector<FileCheck>& files, const std::vector<Finding>& together) {
    CheckReport report;
    json paths = json::array();
    for (const FileCheck& f : files) paths.push_back(ProgramTextToUtf8(f.path));
    report.json["together"] = paths;
    PutTogetherFindingLists(report.json);
    std::vector<ReportLine> facts;
    // Stated only when neither kind of collision was found; a single shared FormID or editor ID
    // drops the line, while findings about masters do not affect it.
    if (FindingsOf<SharedFormId>(together).empty() && FindingsOf<SharedEditorId>(together).empty())
        facts.push_back({std::nullopt, "no FormID or editor ID is defined in more than one file"});
    PutFindings(together, std::move(facts), report);
    return report;
}
