// Reading Oblivion's BSA archives (version 103): the directory (folders, files, their names, and
// where each file's data lies) and each file's contents, plain or zlib-compressed.
//
// The directory sits at the archive's start and is small beside the data, so it is read on its
// own: BsaDirectorySize tells from the 36-byte header how many bytes it takes, ReadBsaDirectory
// reads it, and BsaFileContents turns the stored bytes of one file into its contents. Every count,
// length and offset from the archive is checked against the bytes that are there before it is
// used, so a damaged archive is a problem with its offset, and nothing larger than the archive
// (or, for an inflated file, than zlib can make of it) is ever allocated.
#pragma once

#include "format/ByteSpan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BsaFile {
    std::string folder;  // as stored (bytes of Windows-1252, folders joined by '\')
    std::string name;
    std::uint64_t recordOffset = 0;  // of its file record in the archive
    std::uint32_t dataOffset = 0;    // of its stored bytes in the archive
    std::uint32_t storedSize = 0;    // stored bytes, the flag bits taken off
    bool compressed = false;         // the archive's default, turned by the file's toggle bit

    // folder\name, or the name alone for a file of the unnamed folder.
    std::string Path() const;
};

struct BsaArchive {
    std::uint32_t flags = 0;
    std::vector<BsaFile> files;  // in the archive's order
};

// What is wrong, and at which byte of the archive.
struct BsaProblem {
    std::uint64_t offset = 0;
    std::string message;
};

// The bytes from the archive's start to the end of its directory, from the first BsaHeaderSize
// bytes (or fewer, which is a problem) of an archive of archiveSize bytes; nullopt with problem
// set when the header is damaged, of another version, or declares a directory larger than the
// archive.
std::optional<std::uint64_t> BsaDirectorySize(ByteSpan header, std::uint64_t archiveSize, BsaProblem& problem);

// The directory from the archive's first bytes (at least BsaDirectorySize of them); every file's
// data must lie within archiveSize. nullopt with problem set when anything is damaged.
std::optional<BsaArchive> ReadBsaDirectory(ByteSpan bytes, std::uint64_t archiveSize, BsaProblem& problem);

// The directory of an archive held whole in bytes.
std::optional<BsaArchive> ReadBsa(ByteSpan bytes, BsaProblem& problem);

// The contents of file from its storedSize bytes at its dataOffset; a compressed file is inflated
// and must come to the size its data declares. nullopt with problem set otherwise.
std::optional<std::vector<std::uint8_t>> BsaFileContents(const BsaFile& file, ByteSpan stored, BsaProblem& problem);

// The stored bytes of file within an archive held whole (ReadBsa checked that they are there).
ByteSpan BsaStoredBytes(ByteSpan archive, const BsaFile& file);
