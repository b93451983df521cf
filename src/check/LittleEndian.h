// Little-endian reads over a byte buffer. Callers ask Fits first: every read below it assumes
// the bytes are there, so the check sits at the one place where a length comes from the file.
#pragma once

#include "plugin/PluginFormat.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

using ByteSpan = std::span<const std::uint8_t>;

// True when count bytes start at offset inside bytes (no overflow for any offset or count).
inline bool Fits(ByteSpan bytes, std::uint64_t offset, std::uint64_t count) {
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

inline std::uint16_t U16At(ByteSpan bytes, std::uint64_t offset) {
    return static_cast<std::uint16_t>(MakeUInt32LE(bytes[offset], bytes[offset + 1], 0, 0));
}

inline std::uint32_t U32At(ByteSpan bytes, std::uint64_t offset) { return MakeUInt32LE(bytes.data() + offset); }

inline float F32At(ByteSpan bytes, std::uint64_t offset) {
    const std::uint32_t bits = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The bytes at offset as text (no terminator is looked for).
inline std::string_view TextAt(ByteSpan bytes, std::uint64_t offset, std::uint64_t count) {
    return {reinterpret_cast<const char*>(bytes.data() + offset), static_cast<std::size_t>(count)};
}

inline bool TagAt(ByteSpan bytes, std::uint64_t offset, std::string_view tag) {
    return Fits(bytes, offset, 4) && TextAt(bytes, offset, 4) == tag;
}
