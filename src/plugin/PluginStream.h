// A buffered reader over one file with the stream semantics the loaders rely on: a read returns
// how many bytes came (fewer at the end of the file), seeks are absolute or relative, and seeking
// past the end is allowed (the next read then returns 0). Reads served from the buffer are inline,
// so a 4-byte word costs a compare and a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

class PluginStream {
public:
    PluginStream();
    ~PluginStream();
    PluginStream(const PluginStream&) = delete;
    PluginStream& operator=(const PluginStream&) = delete;

    // Opens path (UTF-8) for reading raw bytes. On failure returns false with the system's reason.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The file's size when it was opened.
    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return bufferPos_ + (cur_ - begin_); }

    // Reads up to count bytes into `into`; returns how many came.
    std::size_t Read(void* into, std::size_t count) {
        if (static_cast<std::size_t>(end_ - cur_) >= count) {
            if (count != 0) std::memcpy(into, cur_, count);  // a null `into` may come with 0
            cur_ += count;
            return count;
        }
        return ReadSlow(static_cast<std::uint8_t*>(into), count);
    }

    // Any position from 0 on, past the end too. A negative position is refused (false) and the
    // position stays.
    bool Seek(std::int64_t position);
    bool SeekRelative(std::int64_t delta) { return Seek(Position() + delta); }

    // Reads count bytes at position into `into` and returns to the position before; returns how
    // many came. When all came, later reads of that range may be served from `into`, so `into`
    // must stay valid and unchanged as long as this stream is open.
    std::size_t ReadAt(std::int64_t position, std::uint8_t* into, std::size_t count);

    // Steps over 4-byte words from the position while a whole word lies before limit and equals
    // neither first nor second (tags as TagValue makes them). Stops at the first equal word, left
    // unread, or where the next word would reach limit or the end of the file.
    void SkipWordsExcept(std::uint32_t first, std::uint32_t second, std::int64_t limit);

private:
    std::size_t ReadSlow(std::uint8_t* into, std::size_t count);
    // Makes at least need bytes (at most the buffer's capacity) readable at the position when the
    // file holds them; returns how many are readable.
    std::size_t Fill(std::size_t need);

    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t filePos_ = 0;  // where the system's file position stands
    std::unique_ptr<std::uint8_t[]> buffer_;
    // The bytes readable without a system call: [begin_, end_) hold the file's bytes from
    // bufferPos_ on, either in buffer_ or in memory lent by ReadAt.
    const std::uint8_t* begin_ = nullptr;
    const std::uint8_t* cur_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::int64_t bufferPos_ = 0;
};
