// `torvex-cli check`: reads each file with a structural reader of the whole nesting and reports
// what a merge of them would lose or break.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Writes the report (text, or one JSON object per line with json) to out. Returns the exit
// status: 0 when nothing was found, 1 when a problem was found or a file could not be read.
int RunCheck(const std::vector<std::string>& files, bool json, std::ostream& out);
