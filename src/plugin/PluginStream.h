// A reader over the whole of one file held in memory (mapped or read once, see FileContents),
// with the stream semantics the loaders rely on: a read returns how many bytes came (fewer at
// the end of the file), seeks are absolute or relative, and seeking past the end is allowed (the
// next read then returns 0). Reads are inline, so a 4-byte word costs a compare and a copy; a
// record's bytes are not read at all but pointed at (BytesAt).
#pragma once

#include "base/Expected.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "plugin/TagPositions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class PluginStream {
public:
    // Opens path (UTF-8) for reading raw bytes; the system's reason when it cannot.
    Expected<void, FileError> Open(const std::string& path);
    void Close();
    bool IsOpen() const { return contents_ != nullptr; }

    // The file's size when it was opened.
    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }

    // Reads up to count bytes into `into`; returns how many came.
    std::size_t Read(void* into, std::size_t count) {
        const std::size_t got = std::min(count, Available());
        if (got != 0) std::memcpy(into, data_ + position_, got);  // a null `into` may come with 0
        position_ += static_cast<std::int64_t>(got);
        return got;
    }

    // Any position from 0 on, past the end too. A negative position is refused (false) and the
    // position stays.
    bool Seek(std::int64_t position) {
        if (position < 0) return false;
        position_ = position;
        return true;
    }
    bool SeekRelative(std::int64_t delta) { return Seek(Position() + delta); }

    // The count bytes of the file at position, valid as long as Contents() is kept; nullptr when
    // the file does not hold them all. The position stays.
    const std::uint8_t* BytesAt(std::int64_t position, std::size_t count) const;
    // The file's bytes, for whoever points into them to keep.
    const std::shared_ptr<const FileContents>& Contents() const { return contents_; }

    // Steps over 4-byte words from the position while a whole word lies before limit and equals
    // neither first nor second (tags as TagValue makes them). Stops at the first equal word, left
    // unread, or where the next word would reach limit or the end of the file. In a large file,
    // tags that TagPositions finds are jumped to.
    void SkipWordsExcept(std::uint32_t first, std::uint32_t second, std::int64_t limit);

private:
    std::size_t Available() const { return position_ < size_ ? static_cast<std::size_t>(size_ - position_) : 0; }

    std::shared_ptr<const FileContents> contents_;
    std::unique_ptr<TagPositions> tags_;  // for a large file; it reads contents_
    const std::uint8_t* data_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};
