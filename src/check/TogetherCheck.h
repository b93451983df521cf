// The check of several files taken together, as a merge of them would join them: FormIDs and
// editor IDs defined in more than one, and the masters that a merged file (which names none)
// loses, with the records whose FormIDs then point elsewhere. Files are named by their index in
// the list checked.
#pragma once

#include "check/FileCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SharedFormId {
    std::uint32_t formId = 0;
    std::vector<std::size_t> files;
};
struct SharedEditorId {
    FourCC type{};
    std::string_view editorId;
    std::vector<std::size_t> files;
};

// A master some of the files name. A problem when records refer to it, a warning when none does.
struct LostMaster {
    std::string name;  // as the first file that names it spells it
    std::vector<std::size_t> namedBy;
    std::uint64_t records = 0;  // records of those files whose mod index is this master's
};

// A file's own records carry a mod index of 01 or above: they point nowhere in a merged file.
struct OwnRecordsWithoutMaster {
    std::size_t file = 0;
    std::uint32_t modIndex = 0;
    std::uint64_t records = 0;
};

struct TogetherCheck {
    std::vector<SharedFormId> formIdCollisions;      // by FormID
    std::vector<SharedEditorId> editorIdCollisions;  // by type, then editor ID
    std::vector<LostMaster> lostMasters;             // by name, case folded
    std::vector<OwnRecordsWithoutMaster> ownRecordsWithoutMaster;  // in file order
    int problems = 0;
    int warnings = 0;
};

TogetherCheck CheckTogether(const std::vector<FileCheck>& files);
