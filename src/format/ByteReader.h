// A bounded reader over bytes held in memory, front to back. Every read checks its own length:
// it either reads all it was asked for and moves on, or reads nothing, leaves the position where
// it was and returns false. Sub-readers cover a part (a record's data, a group's contents), so a
// size from the file can never take a read past the part it belongs to.
#pragma once

#include "format/ByteSpan.h"
#include "format/Tag.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return offset_; }
    std::size_t BytesRemaining() const { return bytes_.size() - offset_; }
    bool Empty() const { return offset_ == bytes_.size(); }
    // All the bytes this reader covers.
    ByteSpan Bytes() const { return bytes_; }

    bool ReadU16(std::uint16_t& value) { return ReadWith(2, value, MakeUInt16LE); }
    bool ReadU32(std::uint32_t& value) { return ReadWith(4, value, [](const void* at) { return MakeUInt32LE(at); }); }
    bool ReadFloat(float& value) { return ReadWith(4, value, MakeFloatLE); }
    bool ReadTag(Tag& tag) { return ReadWith(4, tag, Tag::Of); }

    // The next count bytes, as a view into the reader's bytes.
    bool ReadBytes(std::size_t count, ByteSpan& bytes) {
        if (count > BytesRemaining()) return false;
        bytes = bytes_.subspan(offset_, count);
        offset_ += count;
        return true;
    }
    bool ReadText(std::size_t count, std::string_view& text) {
        ByteSpan bytes;
        if (!ReadBytes(count, bytes)) return false;
        text = {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
        return true;
    }
    bool Skip(std::size_t count) {
        ByteSpan skipped;
        return ReadBytes(count, skipped);
    }
    // A reader over the next count bytes, which this reader steps over.
    bool ReadSubReader(std::size_t count, ByteReader& part) {
        ByteSpan bytes;
        if (!ReadBytes(count, bytes)) return false;
        part = ByteReader(bytes);
        return true;
    }

private:
    template <class T, class Make>
    bool ReadWith(std::size_t size, T& value, Make make) {
        if (size > BytesRemaining()) return false;
        value = make(bytes_.data() + offset_);
        offset_ += size;
        return true;
    }

    ByteSpan bytes_;
    std::size_t offset_ = 0;
};
