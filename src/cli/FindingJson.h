// Each kind of finding in a report's JSON object: its data, in the list or field that holds
// findings of its kind, and the JSON pointer to that data.
#pragma once

#include "check/Findings.h"

#include <nlohmann/json.hpp>

#include <string>

// Puts the finding's data into report and returns where it stands ("/duplicateFormIds/0").
std::string PutFinding(const Finding& finding, nlohmann::json& report);

// The lists findings are put into, present (empty when nothing was found) in the object of an
// Oblivion file, and in the object for the files together.
void PutFileFindingLists(nlohmann::json& report);
void PutTogetherFindingLists(nlohmann::json& report);
