// A BSA archive on disk: its directory read once from the file's start, and each file's stored
// bytes read from the file when asked for, so that a large archive is never held whole.
#pragma once

#include "archive/BsaArchive.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArchiveFile {
public:
    // The archive at utf8Path with its directory; nullptr with error set ("Cannot open PATH:
    // REASON", "Cannot read PATH: REASON", or for a damaged archive as ArchiveProblemText words
    // it) when it cannot be opened, read or used.
    static std::unique_ptr<ArchiveFile> Open(const std::string& utf8Path, std::string& error);

    const BsaArchive& Directory() const { return directory_; }
    const std::string& Path() const { return path_; }

    // The contents of one of the directory's files; nullopt with error set as Open sets it.
    std::optional<std::vector<std::uint8_t>> Contents(const BsaFile& file, std::string& error);

private:
    ArchiveFile() = default;

    std::string path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    std::uint64_t size_ = 0;
    BsaArchive directory_;
};

// "Cannot read PATH: at byte N: MESSAGE", the words of a damaged archive.
std::string ArchiveProblemText(const std::string& utf8Path, const BsaProblem& problem);
