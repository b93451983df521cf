// The check of one file on its own: format, structure, header, counts, FormIDs that point nowhere
// and duplicates. Its facts go to json, its lines to findings.
#pragma once

#include "check/Finding.h"
#include "check/GameText.h"
#include "check/PluginStructure.h"
#include "check/References.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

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
    FileGame format = FileGame::NotPlugin;
    PluginStructure structure;  // read only for Oblivion files
    ReferenceCheck references;  // followed only in Oblivion files
    nlohmann::json json;
    std::vector<Finding> findings;
    int problems = 0;
};

// Checks bytes read from path.
FileCheck CheckFileBytes(std::string path, std::vector<std::uint8_t> bytes);
// A file that could not be read, with the system's reason.
FileCheck UnreadableFile(std::string path, const std::string& error);
