// The check as torvex-cli shows it, for a file or for the files together: one JSON object, and the
// lines of the text report (problems first, then warnings, then the facts).
#pragma once

#include "check/FileCheck.h"
#include "check/Findings.h"
#include "cli/ReportLine.h"

#include <nlohmann/json.hpp>

#include <vector>

struct CheckReport {
    nlohmann::json json;
    std::vector<ReportLine> lines;
};

CheckReport ReportFile(const FileCheck& check);
CheckReport ReportTogether(const std::vector<FileCheck>& files, const std::vector<Finding>& together);
