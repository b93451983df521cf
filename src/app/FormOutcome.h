// What the last "Open File" or "Merge" came to, for the code that drives the main window: the
// kind decides, the message is what the status line shows.
#pragma once

#include <string>

enum class FormOutcomeKind {
    None,            // nothing pressed yet, or its dialog was cancelled
    Loaded,          // "Open File" read the file
    NotOpened,       // "Open File" could not open the file
    Merged,          // "Merge" wrote the merged file
    NotMerged,       // "Merge" wrote nothing: it failed
    NothingToMerge,  // "Merge" found no group with records on the merge list
};

struct FormOutcome {
    FormOutcomeKind kind = FormOutcomeKind::None;
    std::string message;
};
