// Each kind of finding as a person reads it in the text report, with the file's text decoded and
// shown with control characters escaped.
#pragma once

#include "check/Findings.h"

#include <cstddef>
#include <string>

std::string FindingLine(const Finding& finding);
// The line that stands for count more findings of this one's kind: "... and 5 more duplicated FormIDs".
std::string MoreFindingsLine(const Finding& finding, std::size_t count);
