// One line of the text report. Problems say that the file is broken for the game, warnings what a
// merge would leave out or what may surprise a user without breaking anything; the other lines are
// facts. Which findings are which is listed in CheckCommand.cpp.
#pragma once

#include <string>
#include <vector>

enum class Severity { Problem, Warning, Fact };

struct Finding {
    Severity severity = Severity::Fact;
    std::string line;
};

// Problems first, then warnings, then facts, each group in the order the findings were made.
void PutProblemsFirst(std::vector<Finding>& findings);

// Lists longer than this are cut in the text report (with a line saying how many more); the
// JSON report always has them whole.
constexpr std::size_t kListedInText = 20;
