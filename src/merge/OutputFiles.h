// The file operations the merged file writer needs, each reporting the system's reason on failure.
// The class itself does them on the real file system; a subclass can stand in for a full disk or
// a failing device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class OutputFiles {
public:
    virtual ~OutputFiles() = default;
    // Creates a new file for writing where the name is free; nullptr on failure, with exists
    // telling whether the name was taken.
    virtual std::FILE* CreateNew(const std::string& path, std::string& error, bool& exists);
    virtual bool Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count, std::string& error);
    // Flushes and closes; the file is closed afterwards even when this fails.
    virtual bool Close(std::FILE* file, std::string& error);
    // Puts from in the place of to at once; to is untouched on failure.
    virtual bool Replace(const std::string& from, const std::string& to, std::string& error);
    virtual void Remove(const std::string& path);
};
