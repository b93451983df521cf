/*
 * Sorts findings by the numeric order of the Severity enumerators, so reordering that enum
 * reorders the report.
 */
#include "cli/Finding.h"

#include <algorithm>

void PutProblemsFirst(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.severity < b.severity; });
}
