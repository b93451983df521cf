// `torvex-cli check`: reads each file with a structural reader of the whole nesting and reports
// what is broken in it and what a merge of the files would lose or break.
//
// Problems: the file is broken for the game (each one counts towards "N problems found" and makes
// the exit status 1):
//   - a file that cannot be read, or is not an Oblivion file (a later game's, Morrowind's, or no
//     plugin at all);
//   - a structure that breaks (the first place, with its byte offset and what was expected there);
//   - a header whose declared count of records and groups differs from the records and groups
//     present (not judged when the structure breaks, since the rest was not read);
//   - FormIDs whose mod index names no master and is not the file's own (one per mod index);
//   - references in the records' subrecords (found with the record schema) whose mod index names
//     no master, or that carry the file's own index but no record of the file has that FormID
//     (one per record type, subrecord and problem); compressed records that do not inflate;
//   - a FormID on two or more records, a top-level group label that appears twice (one each);
//   - with several files, what a merge of them would break: a FormID defined in more than one file
//     (they collide), a master named by the files that records refer to (a merged file names no
//     masters, so those records point elsewhere), a file whose own records carry a mod index of 01
//     or above (they point nowhere in a merged file).
// Warnings: what a merge would leave out, and what may surprise without breaking the file (they
// count towards "N warnings" and make the exit status 1 only with --strict):
//   - an editor ID on two or more records of one type (one each);
//   - records that a merge of their top-level group would leave out, as the loaders make the
//     group's record objects (one per group and kind: nested children of worlds, cells or topics,
//     records of the group's type the word walk does not find, records of another type, and
//     every record of a group the file browser shows no node for);
//   - with several files: an editor ID of one record type defined in more than one file, a master
//     the files name that no record refers to.
// Everything else is information: the format, a sound structure, the header's version, counts
// and next object ID, the masters a file names, the number of references, its groups and
// compressed records.
//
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
#include "check/TogetherCheck.h"
#include "cli/CheckReport.h"
#include "cli/FileBytes.h"
#include "platform/TerminalText.h"

#include <nlohmann/json.hpp>

namespace {

void WriteJson(const nlohmann::json& object, std::ostream& out) {
    // Paths given on the command line need not be UTF-8; file text is decoded already.
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

const char* Prefix(Severity severity) {
    switch (severity) {
        case Severity::Problem:
            return "  problem: ";
        case Severity::Warning:
            return "  warning: ";
        case Severity::Fact:
            break;
    }
    return "  ";
}

std::string Total(int problems, int warnings) {
    std::string total = problems == 0 ? "no problems found" : std::to_string(problems) + " problems found";
    if (warnings > 0) total += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    return total;
}

void WriteBlock(const std::string& title, const std::vector<Finding>& findings, std::ostream& out) {
    out << ShownProgramText(title) << '\n';
    for (const Finding& f : findings)
        out << Prefix(f.severity) << ShownProgramText(f.line) << '\n';
}

}  // namespace

// docs/behaviour.md: check; check: problems and warnings.
int RunCheck(const CheckOptions& options, std::ostream& out) {
    const std::vector<std::string>& files = options.files;
    if (files.empty()) return kExitUsage;
    std::vector<FileCheck> checks;
    checks.reserve(files.size());
    for (const std::string& path : files) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        checks.push_back(ReadFileBytes(path, bytes, error) ? CheckFileBytes(path, std::move(bytes))
                                                           : UnreadableFile(path, error));
    }
    const TogetherCheck together = CheckTogether(checks);
    int problems = 0;
    int warnings = 0;
    for (const FileCheck& check : checks) {
        problems += check.problems;
        warnings += check.warnings;
        const CheckReport report = ReportFile(check);
        if (options.json)
            WriteJson(report.json, out);
        else
            WriteBlock(check.path, report.findings, out);
    }
    if (files.size() > 1) {
        problems += together.problems;
        warnings += together.warnings;
    }
    const CheckReport togetherReport = ReportTogether(checks, together);
    if (options.json) {
        nlohmann::json summary = togetherReport.json;
        summary["totalProblems"] = problems;
        summary["totalWarnings"] = warnings;
        WriteJson(summary, out);
    } else {
        if (files.size() > 1)
            WriteBlock("the " + std::to_string(files.size()) + " files together", togetherReport.findings, out);
        out << Total(problems, warnings) << '\n';
    }
    return problems > 0 || (options.strict && warnings > 0) ? kExitFailed : kExitOk;
}
