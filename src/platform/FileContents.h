// The whole of an opened file, held for as long as anything points into it. A large file (1 MB or
// more) is mapped privately where the system allows it (Linux), so that its pages come from the
// system's cache and nothing is copied or cleared; a small file, and every file on Windows (where
// a mapping would keep the file from being replaced), is read into one buffer.
#pragma once

#include "base/Expected.h"
#include "platform/FileError.h"
#include "platform/SystemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class FileContents {
public:
    // The file at utf8Path; the system's reason when it cannot be opened or read, or
    // FileFault::ChangedWhileRead when it changed while it was read into memory. mapLarge false
    // reads even a large file (the benchmark measures both ways).
    static Expected<std::shared_ptr<const FileContents>, FileError> Open(const std::string& utf8Path,
                                                                         bool mapLarge = true);
    ~FileContents();
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;

    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    const std::string& Path() const { return path_; }
    bool IsMapped() const { return mapped_; }
    // True when bytes points at one of the file's bytes.
    bool Holds(const std::uint8_t* bytes) const {
        const std::less<const std::uint8_t*> before;
        return !before(bytes, data_) && before(bytes, data_ + size_);
    }
    // False when the bytes seen through the mapping may no longer be the ones the file held when it
    // was opened: the opened file has since been written to, cut short or touched (its version
    // differs), or a page of it was gone and reads as zeros (see MappingGuard). Whoever hands the
    // bytes on asks this after reading them: a true answer then means that every byte read was the
    // file's as opened. A buffer, being a copy, never changes; neither does a mapped file whose name
    // now stands for another file, as replacing a file by renaming leaves the opened one as it was.
    bool UnchangedOnDisk() const;
    // The pages of a mapped file that lie wholly inside [from, from + count), given back to the
    // system by one who has read through them: they stay the file's bytes, read again from the
    // system's cache when next read, and no longer count towards the program's memory meanwhile.
    // A file read into a buffer keeps its bytes.
    void GiveBackPages(const std::uint8_t* from, std::size_t count) const;

    // Files from this size on are mapped where mapping is used.
    static constexpr std::size_t MappingThreshold = std::size_t{1} << 20;

private:
    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
    FileContents() = default;
    bool Map(std::FILE* file);
    Expected<void, FileError> Read(std::FILE* file, std::size_t size);

    std::string path_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::unique_ptr<std::uint8_t[]> buffer_;
    File mappedFile_{nullptr, &std::fclose};
    FileVersion version_;  // a mapped file's, when it was mapped
    int guard_ = -1;  // the mapping's slot in MappingGuard
};
