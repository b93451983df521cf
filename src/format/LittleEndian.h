// Every multi-byte integer of the format is little-endian. These assemble and store them byte by
// byte, so they are the same on any host and compile to a plain load or store where it is one.
#pragma once

#include <cstdint>
#include <cstring>

// b0 + b1 * 256 + b2 * 65536 + b3 * 2^24; 16-bit sizes pass b2 = b3 = 0.
constexpr std::uint32_t MakeUInt32LE(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8) |
           (static_cast<std::uint32_t>(b2) << 16) | (static_cast<std::uint32_t>(b3) << 24);
}

// The four bytes at bytes, least significant first.
inline std::uint32_t MakeUInt32LE(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return MakeUInt32LE(b[0], b[1], b[2], b[3]);
}

// The two bytes at bytes, least significant first.
inline std::uint16_t MakeUInt16LE(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return static_cast<std::uint16_t>(MakeUInt32LE(b[0], b[1], 0, 0));
}

// The IEEE single at bytes, stored least significant byte first.
inline float MakeFloatLE(const void* bytes) {
    const std::uint32_t bits = MakeUInt32LE(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A size field as the loaders hold it: signed, so 2^31 and more read as negative.
inline std::int32_t SignedSize(const void* bytes) { return static_cast<std::int32_t>(MakeUInt32LE(bytes)); }

inline void StoreUInt16LE(void* into, std::uint16_t value) {
    auto* b = static_cast<std::uint8_t*>(into);
    b[0] = static_cast<std::uint8_t>(value);
    b[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreUInt32LE(void* into, std::uint32_t value) {
    auto* b = static_cast<std::uint8_t*>(into);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
