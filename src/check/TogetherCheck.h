// The check of several files taken together, as a merge of them would join them: FormIDs and
// editor IDs defined in more than one, and the masters that a merged file (which names none)
// loses, with the records whose FormIDs then point elsewhere.
#pragma once

#include "check/FileCheck.h"
#include "check/Finding.h"

#include <nlohmann/json.hpp>

#include <vector>

struct TogetherCheck {
    nlohmann::json json;
    std::vector<Finding> findings;
    int problems = 0;
};

TogetherCheck CheckTogether(const std::vector<FileCheck>& files);
