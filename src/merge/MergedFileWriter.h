// Writing the merge list into a plugin or master file: the header record, then one group per
// group entry with the bytes of its records as they were read.
#pragma once

#include "app/FormOutcome.h"
#include "merge/OutputFiles.h"

#include <string>

class TForm1;

// Whether any group entry of the merge list has record entries, that is whether a merge would write
// more than the header record.
bool HasGroupsToMerge(const TForm1& form);

// Sizes the groups, attaching a group-header object to every group entry that has record entries,
// then writes the merged file to target through files. Merged with "Merge Complete", or not
// merged with what failed for which file.
FormOutcome MergeToFile(TForm1& form, const std::string& target, bool master, OutputFiles& files);
