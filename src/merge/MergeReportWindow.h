// The report window's work that writes files: showing it after a game-ready merge, and "Save
// report...", which writes the text through the replacing writer.
#pragma once

#include "merge/OutputFiles.h"

#include <string>
#include <vector>

// Writes lines, each ending in a line break, to path; what the report window then says:
// "Report saved to PATH", or "Report not saved: PATH: REASON".
std::string SaveReportText(const std::vector<std::string>& lines, const std::string& path, OutputFiles& files);
