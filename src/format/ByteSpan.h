// Reads at an offset within a span of bytes, for walkers that jump about. Ask Fits first: the
// reads below it assume the bytes are there, so the check sits at the one place where a length
// comes from the file. A walker that goes front to back uses ByteReader instead.
#pragma once

#include "format/LittleEndian.h"

#include <cstdint>
#include <span>
#include <string_view>

using ByteSpan = std::span<const std::uint8_t>;

// True when count bytes start at offset inside bytes (no overflow for any offset or count).
inline bool Fits(ByteSpan bytes, std::uint64_t offset, std::uint64_t count) {
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

inline std::uint16_t U16At(ByteSpan bytes, std::uint64_t offset) { return MakeUInt16LE(bytes.data() + offset); }
inline std::uint32_t U32At(ByteSpan bytes, std::uint64_t offset) { return MakeUInt32LE(bytes.data() + offset); }
inline float F32At(ByteSpan bytes, std::uint64_t offset) { return MakeFloatLE(bytes.data() + offset); }

// The bytes at offset as text (no terminator is looked for).
inline std::string_view TextAt(ByteSpan bytes, std::uint64_t offset, std::uint64_t count) {
    return {reinterpret_cast<const char*>(bytes.data() + offset), static_cast<std::size_t>(count)};
}

// The text of a zero-terminated string field: up to its first NUL byte, or all of it.
inline std::string_view NulTerminatedText(std::string_view data) { return data.substr(0, data.find('\0')); }
