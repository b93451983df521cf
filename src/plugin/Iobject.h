// The record object: one record (or a group header made by the writer) with its bytes.
#pragma once

#include "platform/RecordMemory.h"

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

class IObj {
public:
    std::uint32_t Size = 0;  // data size: the bytes after the 20-byte header
    std::int32_t Offset = 0;  // the loaders' running byte count when the object was made
    char Type[4] = {0, 0, 0, 0};  // four bytes, never terminated
    RawBytes Raw;  // at least Size + 20 bytes, header first
    std::string SourceFile;

    std::int32_t GetSize() const { return static_cast<std::int32_t>(Size); }
    std::int32_t GetOffset() const { return Offset; }
};
