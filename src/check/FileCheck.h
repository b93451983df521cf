// The check of one file on its own: what is known of it (format, structure, header, references)
// and its findings (check/Findings.h), in the order they are looked for.
#pragma once

#include "check/Findings.h"
#include "check/PluginStructure.h"
#include "format/ByteSpan.h"
#include "format/GameDetection.h"
#include "platform/FileError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FileCheck {
    std::string path;
    // Keeps the bytes that the structure's and the findings' text fields point into.
    std::shared_ptr<const void> bytes;
    bool readable = false;
    FileGame game = FileGame::NotPlugin;
    PluginStructure structure;  // read only for Oblivion files
    std::uint64_t references = 0;         // FormIDs found in the records' data
    std::uint64_t unreadableRecords = 0;  // compressed records whose data does not inflate
    std::vector<Finding> findings;
};

// The records and groups present: what the header's count counts.
inline std::uint64_t ItemsPresent(const PluginStructure& s) { return s.records.size() + s.groupCount; }

// Checks the bytes read from path; owner keeps them alive for as long as the check is kept.
FileCheck CheckBytes(std::string path, ByteSpan bytes, std::shared_ptr<const void> owner);
// Checks bytes held in memory.
FileCheck CheckFileBytes(std::string path, std::vector<std::uint8_t> bytes);
// A file that could not be read, and why.
FileCheck CheckUnreadable(std::string path, const FileError& error);
