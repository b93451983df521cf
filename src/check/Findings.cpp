/*
 * Tallies findings by the severity their kind fixes, going through the whole list on each call.
 */
#include "check/Findings.h"

#include <algorithm>

std::size_t CountOf(const std::vector<Finding>& findings, Severity severity) {
    return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(),
                                                  [&](const Finding& f) { return SeverityOf(f) == severity; }));
}
