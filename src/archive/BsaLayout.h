// The byte layout of Oblivion's BSA archives (version 103): a 36-byte header, one 16-byte record
// per folder, then per folder its name (a length byte, then the name with its NUL) and one
// 16-byte record per file, then every file name with its NUL, then the files' data.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t BsaVersionOblivion = 103;
inline constexpr std::uint32_t BsaHeaderSize = 36;

// Header fields, by their offset.
inline constexpr std::uint32_t BsaMagicOffset = 0;       // "BSA\0"
inline constexpr std::uint32_t BsaVersionOffset = 4;
inline constexpr std::uint32_t BsaFoldersAtOffset = 8;   // where the folder records begin: 36
inline constexpr std::uint32_t BsaFlagsOffset = 12;
inline constexpr std::uint32_t BsaFolderCountOffset = 16;
inline constexpr std::uint32_t BsaFileCountOffset = 20;
inline constexpr std::uint32_t BsaFolderNamesLengthOffset = 24;  // every folder name with its NUL
inline constexpr std::uint32_t BsaFileNamesLengthOffset = 28;    // every file name with its NUL
inline constexpr std::uint32_t BsaFileFlagsOffset = 32;          // the kinds of files held

// Archive flags.
inline constexpr std::uint32_t BsaFlagFolderNames = 0x1;
inline constexpr std::uint32_t BsaFlagFileNames = 0x2;
inline constexpr std::uint32_t BsaFlagCompressed = 0x4;  // files are compressed unless toggled
inline constexpr std::uint32_t BsaFlagBigEndian = 0x40;  // the Xbox 360's archives

// A folder record: name hash (8 bytes), file count, offset of its name plus the file names' length.
inline constexpr std::uint32_t BsaFolderRecordSize = 16;
inline constexpr std::uint32_t BsaFolderFileCountOffset = 8;
inline constexpr std::uint32_t BsaFolderBlockOffset = 12;

// A file record: name hash (8 bytes), stored size with two flag bits, offset of the data.
inline constexpr std::uint32_t BsaFileRecordSize = 16;
inline constexpr std::uint32_t BsaFileSizeOffset = 8;
inline constexpr std::uint32_t BsaFileDataOffset = 12;
inline constexpr std::uint32_t BsaFileCompressionToggle = 0x40000000;  // the opposite of the archive's default
inline constexpr std::uint32_t BsaFileSizeMask = 0x3FFFFFFF;  // bit 31 is the game's own mark

// A compressed file's data: its size once inflated (4 bytes), then a zlib stream.
