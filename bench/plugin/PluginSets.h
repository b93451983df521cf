// The inputs of the command line's benchmarks besides the large master: many small plugins, and
// one plugin made of a great many small groups. The same arguments give the same files.
#pragma once

#include <string>
#include <vector>

// count plugins Mod0001.esp, Mod0002.esp, ... in folder, each a header record and eight groups
// of 3 to 12 records; returns their paths in order.
std::vector<std::string> WriteSmallPlugins(const std::string& folder, int count);

// One plugin of groups top-level GLOB groups, each holding one GLOB record, their editor IDs in
// an order unlike the file's.
void WriteManyGroupsPlugin(const std::string& path, int groups);
