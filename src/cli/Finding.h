// One line of the text report. Problems are what a user must act on before merging or loading the
// file; the other lines are facts. Which findings are problems is decided by the check
// (check/FileCheck.cpp, check/TogetherCheck.cpp) and listed in CheckCommand.h.
#pragma once

#include <string>
#include <vector>

struct Finding {
    bool problem = false;
    std::string line;
};

// Problems first, each group in the order the findings were made.
void PutProblemsFirst(std::vector<Finding>& findings);

// Lists longer than this are cut in the text report (with a line saying how many more); the
// JSON report always has them whole.
constexpr std::size_t kListedInText = 20;
