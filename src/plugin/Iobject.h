// The record object: one record (or a group header made by the writer) with its bytes.
#pragma once

#include "platform/RecordMemory.h"
#include "plugin/SharedText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct RecordMemoryRelease {
    void operator()(std::uint8_t* bytes) const { FreeRecordMemory(bytes); }
};
using RawBytes = std::unique_ptr<std::uint8_t[], RecordMemoryRelease>;

// size bytes for an object's Raw, not cleared.
inline RawBytes MakeRawBytes(std::size_t size) { return RawBytes(AllocateRecordMemory(size)); }

// The bytes of a record object: a view into the bytes of the file it was read from, which the
// record store keeps for the run, or bytes of its own (a group header the writer made). See
// "Record bytes" in docs/behaviour.md.
class RecordBytes {
public:
    RecordBytes() = default;
    RecordBytes(RawBytes own) : own_(std::move(own)), bytes_(own_.get()) {}  // NOLINT: Raw = MakeRawBytes(...)
    static RecordBytes View(const std::uint8_t* bytes) {
        RecordBytes view;
        view.bytes_ = bytes;
        return view;
    }
    const std::uint8_t* get() const { return bytes_; }

private:
    RawBytes own_;
    const std::uint8_t* bytes_ = nullptr;
};

class IObj {
public:
    std::uint32_t Size = 0;  // data size: the bytes after the 20-byte header
    std::int32_t Offset = 0;  // the loaders' running byte count when the object was made
    char Type[4] = {0, 0, 0, 0};  // four bytes, never terminated
    RecordBytes Raw;  // at least Size + 20 bytes, header first
    SharedText SourceFile;  // one for all objects of a load (RecordStore::PathText)

    std::int32_t GetSize() const { return static_cast<std::int32_t>(Size); }
    std::int32_t GetOffset() const { return Offset; }
};
