// Writes a file beside its target and puts it in the target's place only when every write and the
// close succeeded, so that a failure leaves no partial file and keeps an older file of that name.
// The file beside the target has a name of its own, made for this writer and created only where
// nothing of that name exists, so that no other file, link or concurrent writer is touched.
#pragma once

#include "base/Expected.h"
#include "merge/OutputFiles.h"
#include "platform/FileError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class ReplacingFileWriter {
public:
    ReplacingFileWriter(OutputFiles& files, std::string target);
    ~ReplacingFileWriter();  // a writer that was not committed removes what it wrote, completed or not
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    // Creates the temporary file under a fresh name, trying further names while one is taken.
    bool Open();
    // After the first failure every call fails at once and Failure() keeps the first reason.
    bool Write(const std::uint8_t* bytes, std::size_t count);
    bool Write(std::string_view text);
    // Writes out what is buffered and closes the temporary file, leaving the target as it is: two
    // files that belong together are both completed before either replaces its target.
    bool Complete();
    // Completes the file where that is not done yet and puts it in the target's place.
    bool Commit();
    // The first failure, with the path whose operation failed: the temporary file, or the target
    // when the replacing failed.
    const PathError& Failure() const { return failure_; }
    // Empty until Open has made the file.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    bool Flush();
    bool Fail(const std::string& path, const FileError& error);
    bool Done(const Expected<void, FileError>& step, const std::string& path);
    void Abandon();

    OutputFiles& files_;
    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool completed_ = false;
    bool committed_ = false;
    bool holdsTemporary_ = false;  // the temporary file is ours, and still there
    bool failed_ = false;
    PathError failure_;
    // Records are small; gathering them into large blocks keeps the writing at the disk's pace.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffered_ = 0;
};
