#include "cli/Finding.h"

#include <algorithm>

void PutProblemsFirst(std::vector<Finding>& findings) {
    std::stable_partition(findings.begin(), findings.end(), [](const Finding& f) { return f.problem; });
}
