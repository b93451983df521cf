// The check of several files taken together, as a merge of them would join them: FormIDs and
// editor IDs defined in more than one, and the masters that a merged file (which names none)
// loses, with the records whose FormIDs then point elsewhere.
#pragma once

#include "check/FileCheck.h"
#include "check/Findings.h"

#include <vector>

// The findings of the files together (check/Findings.h), in the order the report lists them.
std::vector<Finding> CheckTogether(const std::vector<FileCheck>& files);
