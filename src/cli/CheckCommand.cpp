// `torvex-cli check`: reads each file with a structural reader of the whole nesting and reports
// what is broken in it and what a merge of the files would lose or break.
//
// Each finding is a problem or a warning by its kind (check/Findings.h); everything else the report
// says is information: the format, a sound structure, the header's version, counts and next object
// ID, the masters a file names, the number of references, its groups and compressed records.
// Editor IDs and other file text are compared as the file's bytes and shown decoded from
// Windows-1252.
//
// The report: in text, one block per file, then one for the files together when there are
// several, and a last line "no problems found" or "N problems found", followed by ", M warnings"
// when there are warnings; with json, one JSON object per line for each file, then one for the
// files together. The exit status is 0 when nothing counted was found, 1 when a problem (with
// strict, a problem or a warning) was found or a file could not be read, 2 when no file was given.
#include "cli/Commands.h"

#include "check/FileCheck.h"
#include "check/MapCheck.h"
#include "check/TogetherCheck.h"
#include "cli/CheckReport.h"
#include "merge/RetargetFile.h"
#include "platform/FileContents.h"
#include "platform/TerminalText.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <sstream>

namespace {

void WriteJson(const nlohmann::json& object, std::ostream& out) {
    // Paths given on the command line need not be UTF-8; file text is decoded already.
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

const char* Prefix(const std::optional<Severity>& severity) {
    if (!severity) return "  ";
    return *severity == Severity::Problem ? "  problem: " : "  warning: ";
}

void WriteBlock(const std::string& title, const std::vector<ReportLine>& lines, std::ostream& out) {
    out << ShownProgramText(title) << '\n';
    for (const ReportLine& line : lines) out << Prefix(line.severity) << ShownProgramText(line.text) << '\n';
}

std::string Total(std::size_t problems, std::size_t warnings) {
    std::string total = problems == 0   ? std::string("no problems found")
                        : problems == 1 ? std::string("1 problem found")
                                        : std::to_string(problems) + " problems found";
    if (warnings > 0) total += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    return total;
}

// Each file as it is held for reading (mapped where large), checked, and against the merge map
// when there is one; the contents stay for as long as the check that points into them.
FileCheck CheckPath(const std::string& path, const std::optional<MergeMap>& map,
                    std::shared_ptr<const FileContents>& contents) {
    Expected<std::shared_ptr<const FileContents>, FileError> opened = FileContents::Open(path);
    if (!opened) return CheckUnreadable(path, opened.Error());
    contents = *std::move(opened);
    const ByteSpan bytes(contents->Data(), contents->Size());
    try {
        FileCheck check = CheckBytes(path, bytes, contents);
        if (map && check.game == FileGame::Oblivion) {
            const std::vector<Finding> found = CheckAgainstMap(bytes, *map);
            check.findings.insert(check.findings.end(), found.begin(), found.end());
        }
        return check;
    } catch (const std::exception&) {
        // docs/behaviour.md: Changed source. Bytes that change between two readings of them can
        // break even what the first built.
        if (contents->UnchangedOnDisk()) throw;
        contents.reset();
        return CheckUnreadable(path, FileError{FileFault::ChangedWhileRead, 0});
    }
}

// The report of the checks, written to out; the exit status.
int Report(const CheckOptions& options, const std::vector<FileCheck>& checks, std::ostream& out) {
    const std::vector<std::string>& files = options.files;
    // docs/behaviour.md: check counts what it reports. One file alone has nothing to be checked
    // together with.
    const std::vector<Finding> together = files.size() > 1 ? CheckTogether(checks) : std::vector<Finding>{};
    std::size_t problems = CountOf(together, Severity::Problem);
    std::size_t warnings = CountOf(together, Severity::Warning);
    for (const FileCheck& check : checks) {
        problems += CountOf(check.findings, Severity::Problem);
        warnings += CountOf(check.findings, Severity::Warning);
        const CheckReport report = ReportFile(check);
        if (options.json)
            WriteJson(report.json, out);
        else
            WriteBlock(check.path, report.lines, out);
    }
    const CheckReport togetherReport = ReportTogether(checks, together);
    if (options.json) {
        nlohmann::json summary = togetherReport.json;
        summary["totalProblems"] = problems;
        summary["totalWarnings"] = warnings;
        WriteJson(summary, out);
    } else {
        if (files.size() > 1)
            WriteBlock("the " + std::to_string(files.size()) + " files together", togetherReport.lines, out);
        out << Total(problems, warnings) << '\n';
    }
    return problems > 0 || (options.strict && warnings > 0) ? kExitFailed : kExitOk;
}

}  // namespace

// docs/behaviour.md: check; check: problems and warnings.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    const std::vector<std::string>& files = options.files;
    if (files.empty()) return kExitUsage;
    std::optional<MergeMap> map;
    if (!options.map.empty()) {
        std::string failure;
        map = ReadMergeMapForPlugins(options.map, failure);
        if (!map) {
            err << "torvex-cli check: --map " << ShownProgramText(failure) << '\n';
            return kExitFailed;
        }
    }
    std::vector<std::shared_ptr<const FileContents>> contents(files.size());
    std::vector<FileCheck> checks;
    checks.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) checks.push_back(CheckPath(files[i], map, contents[i]));
    // docs/behaviour.md: Changed source. The report is made whole before any of it is written, and
    // written once every file it read is still as it was opened; a file changed meanwhile is
    // reported as such, and the report made again without its bytes.
    for (;;) {
        std::ostringstream report;
        int status = kExitFailed;
        // Bytes that change between two readings of them can break even what the first built.
        std::exception_ptr broken;
        try {
            status = Report(options, checks, report);
        } catch (const std::exception&) {
            broken = std::current_exception();
        }
        bool changed = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!contents[i] || contents[i]->UnchangedOnDisk()) continue;
            checks[i] = CheckUnreadable(files[i], FileError{FileFault::ChangedWhileRead, 0});
            contents[i].reset();
            changed = true;
        }
        if (!changed && broken) std::rethrow_exception(broken);
        if (!changed) {
            out << report.str();
            return status;
        }
    }
}
