// Why the system could not open, read or write a file, as data; messages/ErrorText.h words it.
#pragma once

#include <string>

enum class FileFault {
    System,            // the system refused: number is the errno value
    WindowsSystem,     // Windows refused with an error that has no errno value: number is its code
    NotARegularFile,   // a device, FIFO or folder, refused before anything was read from it
    ChangedWhileRead,  // the file changed on disk while it was read
};

struct FileError {
    FileFault fault = FileFault::System;
    int number = 0;
    friend bool operator==(const FileError&, const FileError&) = default;
};

// A FileError with the path of the file it concerns.
struct PathError {
    std::string path;
    FileError error;
};

// The errno value as an error; EIO when the failed call left none.
FileError SystemError(int errnoValue);
// The error a failed call left in errno.
FileError LastSystemError();
// The name was taken: what creating a file only where none is fails with.
bool NameTaken(const FileError& error);
