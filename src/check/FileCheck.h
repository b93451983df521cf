// The check of one file on its own: format, structure, header, counts, FormIDs that point nowhere,
// duplicates and what a merge of each group leaves out, as plain data. Which of these are problems
// and which warnings is listed in cli/CheckCommand.cpp.
#pragma once

#include "check/MergeLosses.h"
#include "check/PluginStructure.h"
#include "check/References.h"
#include "format/GameDetection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// FormIDs of one mod index that names no master and is not the file's own.
struct UnresolvedModIndex {
    std::uint32_t modIndex = 0;
    std::uint64_t records = 0;
    RecordEntry first;
};

// Records that share a FormID, or an editor ID within one record type, in file order.
struct DuplicateFormId {
    std::uint32_t formId = 0;
    std::vector<RecordEntry> records;
};
struct DuplicateEditorId {
    FourCC type{};
    std::string_view editorId;
    std::vector<RecordEntry> records;
};

// A top-level group label met more than once, with the offsets of its groups.
struct RepeatedGroup {
    FourCC label{};
    std::vector<std::uint64_t> offsets;
};

// Moved, never copied: a copy of bytes would leave the structure's views pointing into the
// original (a move keeps both buffers where they are).
struct FileCheck {
    FileCheck() = default;
    FileCheck(FileCheck&&) = default;
    FileCheck& operator=(FileCheck&&) = default;
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    std::string path;
    std::vector<std::uint8_t> bytes;  // the structure's text fields point into these
    bool readable = false;
    std::string error;  // why the file could not be read
    FileGame game = FileGame::NotPlugin;
    PluginStructure structure;  // read only for Oblivion files
    // The header's count of records and groups differs from those present (judged only when the
    // whole structure was read).
    bool countDiffers = false;
    std::vector<UnresolvedModIndex> unresolvedFormIds;  // by mod index
    ReferenceCheck references;  // followed only in Oblivion files
    std::vector<DuplicateFormId> duplicateFormIds;      // by FormID
    std::vector<DuplicateEditorId> duplicateEditorIds;  // by type, then editor ID
    std::vector<RepeatedGroup> repeatedGroups;          // by label
    std::vector<MergeLoss> mergeLosses;  // what a merge of each top-level group leaves out
    int problems = 0;  // the file is broken for the game
    int warnings = 0;  // a merge leaves something out, or editor IDs repeat
};

// The records and groups present: what the header's count counts.
inline std::uint64_t ItemsPresent(const PluginStructure& s) { return s.records.size() + s.groupCount; }

// Checks bytes read from path.
FileCheck CheckFileBytes(std::string path, std::vector<std::uint8_t> bytes);
// A file that could not be read, with the system's reason.
FileCheck UnreadableFile(std::string path, std::string error);
