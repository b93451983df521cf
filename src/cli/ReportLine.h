// One line of the text report: a finding, marked with its severity, or a fact.
#pragma once

#include "check/Findings.h"

#include <optional>
#include <string>

struct ReportLine {
    std::optional<Severity> severity;  // none for a fact
    std::string text;
};

// Lists of findings of one kind longer than this are cut in the text report (with a line saying
// how many more there are); the JSON report always has them whole.
constexpr std::size_t kListedInText = 20;
