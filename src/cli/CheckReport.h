// The check's findings as torvex-cli shows them: one JSON object, and the lines of the text
// report (problems first), for a file or for the files together.
#pragma once

#include "check/FileCheck.h"
#include "check/TogetherCheck.h"
#include "cli/Finding.h"

#include <nlohmann/json.hpp>

#include <vector>

struct CheckReport {
    nlohmann::json json;
    std::vector<Finding> findings;
};

CheckReport ReportFile(const FileCheck& check);
CheckReport ReportTogether(const std::vector<FileCheck>& files, const TogetherCheck& together);
