// The record object: one record (or a group header made by the writer) with its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IObj {
public:
    std::uint32_t Size = 0;  // data size: the bytes after the 20-byte header
    std::int32_t Offset = 0;  // the loaders' running byte count when the object was made
    char Type[4] = {0, 0, 0, 0};  // four bytes, never terminated
    std::unique_ptr<std::uint8_t[]> Raw;  // at least Size + 20 bytes, header first
    std::string SourceFile;

    std::int32_t GetSize() const { return static_cast<std::int32_t>(Size); }
    std::int32_t GetOffset() const { return Offset; }
};
