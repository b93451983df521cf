// The file operations the merged file writer needs, each reporting the system's reason on failure.
// The class itself does them on the real file system; a subclass can stand in for a full disk or
// a failing device.
#pragma once

#include "base/Expected.h"
#include "platform/FileError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class OutputFiles {
public:
    virtual ~OutputFiles() = default;
    // Creates a new file for writing where the name is free; NameTaken tells a failure because
    // the name was taken.
    virtual Expected<std::FILE*, FileError> CreateNew(const std::string& path);
    virtual Expected<void, FileError> Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count);
    // Flushes and closes; the file is closed afterwards even when this fails.
    virtual Expected<void, FileError> Close(std::FILE* file);
    // Puts from in the place of to at once; to is untouched on failure.
    virtual Expected<void, FileError> Replace(const std::string& from, const std::string& to);
    virtual void Remove(const std::string& path);
};
