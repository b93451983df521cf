#include "cli/CheckCommand.h"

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

void WriteBlock(const std::string& title, const std::vector<Finding>& findings, std::ostream& out) {
    out << ShownProgramText(title) << '\n';
    for (const Finding& f : findings)
        out << (f.problem ? "  problem: " : "  ") << ShownProgramText(f.line) << '\n';
}

}  // namespace

// docs/behaviour.md: check.
int RunCheck(const std::vector<std::string>& files, bool json, std::ostream& out) {
    if (files.empty()) return 2;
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
    for (const FileCheck& check : checks) {
        problems += check.problems;
        const CheckReport report = ReportFile(check);
        if (json)
            WriteJson(report.json, out);
        else
            WriteBlock(check.path, report.findings, out);
    }
    if (files.size() > 1) problems += together.problems;
    const CheckReport togetherReport = ReportTogether(checks, together);
    if (json) {
        nlohmann::json summary = togetherReport.json;
        summary["totalProblems"] = problems;
        WriteJson(summary, out);
    } else {
        if (files.size() > 1)
            WriteBlock("the " + std::to_string(files.size()) + " files together", togetherReport.findings, out);
        out << (problems == 0 ? "no problems found"
                              : std::to_string(problems) + " problems found")
            << '\n';
    }
    return problems == 0 ? 0 : 1;
}
