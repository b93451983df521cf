// The few calls into the operating system that the domain code needs, kept in one place so that
// the rest stays standard C++ on every platform. Paths are UTF-8 text as the dialogs give them.
#pragma once

#include "base/Expected.h"
#include "platform/FileError.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// Opens an existing regular file for reading raw bytes and sets size to its size. A device, FIFO
// or folder is refused at once, before anything is read from it or waits on it, with
// FileFault::NotARegularFile.
Expected<std::FILE*, FileError> OpenRegularFile(const std::string& utf8Path, std::int64_t& size);

// The first count bytes of a regular file, fewer when the file is shorter, or why it cannot be
// opened or read. (FileContents holds a whole file.)
Expected<std::vector<std::uint8_t>, FileError> ReadFileStart(const std::string& utf8Path, std::size_t count);

// What tells one state of a file's content from another: its size, the time it was last written,
// and the time anything about it last changed, which every write, cut or touch sets to the
// present and no program can set back (a program that writes a file and puts its write time
// back, as tools that keep a load order by those times do, still moves it). Times in nanoseconds
// (hundreds of them on Windows).
struct FileVersion {
    std::int64_t size = 0;
    std::int64_t written = 0;
    std::int64_t changed = 0;
    bool named = true;  // the file still has a name in some folder
};
// The version of an open file; false when the system cannot tell.
bool VersionOfFile(std::FILE* file, FileVersion& version);
// True when a file whose version was `before` holds the same bytes by what `now` tells: the same
// size and times. Losing its last name, as a file does when another is renamed over it, sets the
// change time and nothing else: a file with no name left is judged by its size and write time.
bool SameContent(const FileVersion& before, const FileVersion& now);
// Reads the size bytes of an open file from its start into `into`, and makes sure that it did not
// change meanwhile (what was read would mix its old and new bytes): the system's reason, or
// FileFault::ChangedWhileRead.
Expected<void, FileError> ReadWholeFile(std::FILE* file, std::uint8_t* into, std::size_t size);

// Creates a new file for writing raw bytes, only where no file, folder or link of that name exists
// (a link there is never followed); the system's reason on failure, which NameTaken tells when the
// name was taken.
Expected<std::FILE*, FileError> CreateNewFile(const std::string& utf8Path);

// Moves from over to, replacing an existing file at once; on failure to is untouched.
Expected<void, FileError> ReplaceFile(const std::string& fromUtf8, const std::string& toUtf8);

// Removes a file if it is there; errors are ignored (used to clean up after a failure).
void RemoveFileQuietly(const std::string& utf8Path);

// A file's modification time in whole seconds since 1970; nullopt when it cannot be read.
std::optional<std::int64_t> FileModifiedSeconds(const std::string& utf8Path);

// Whether two paths name one file: the same device and file number, through any link.
bool SameFileOnDisk(const std::string& utf8A, const std::string& utf8B);

// Moves a file's position to an absolute byte offset, also beyond 2 GB (fseek takes a long,
// which is 32 bits on Windows). Returns false when the system refuses.
bool SeekFile(std::FILE* file, long long offset);

// The program's arguments after its name, as UTF-8 text. On Windows argv holds them in the
// local code page, which cannot spell every file name; they are taken from the wide command line.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Lets standard output and error write "\n" as it stands, so that a listing is the same bytes on
// every system (Windows would write "\r\n").
void UseBinaryStandardStreams();
