// Tags: the four bytes that name a record type, a subrecord or a group ("GRUP"), without a
// terminator. A Tag holds them as the little-endian word they make, so that telling a word of the
// file from a tag is one compare of two integers; it is written as its text, Tag("GRUP"), and
// orders as its text does, byte by byte.
#pragma once

#include "format/ByteSpan.h"
#include "format/LittleEndian.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class Tag {
public:
    constexpr Tag() = default;
    // From a literal of four characters; any other length stops the build.
    consteval Tag(const char (&text)[5])  // NOLINT(google-explicit-constructor): a literal reads as its tag
        : value_(MakeUInt32LE(static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1]),
                              static_cast<std::uint8_t>(text[2]), static_cast<std::uint8_t>(text[3]))) {}
    // The tag whose four bytes make value, least significant first.
    constexpr explicit Tag(std::uint32_t value) : value_(value) {}
    // The tag of the four bytes at bytes.
    static Tag Of(const void* bytes) { return Tag(MakeUInt32LE(bytes)); }

    constexpr std::uint32_t Value() const { return value_; }
    // The four bytes, as the file holds them.
    std::string Text() const {
        std::string text(4, '\0');
        StoreUInt32LE(text.data(), value_);
        return text;
    }
    void StoreTo(void* into) const { StoreUInt32LE(into, value_); }

    constexpr bool operator==(const Tag&) const = default;
    // The first byte is the most significant in the order of texts.
    constexpr std::strong_ordering operator<=>(const Tag& other) const {
        return TextOrder(value_) <=> TextOrder(other.value_);
    }

private:
    static constexpr std::uint32_t TextOrder(std::uint32_t v) {
        return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
    }

    std::uint32_t value_ = 0;
};

// True when the four bytes at offset are there and are tag.
inline bool TagAt(ByteSpan bytes, std::uint64_t offset, Tag tag) {
    return Fits(bytes, offset, 4) && Tag::Of(bytes.data() + offset) == tag;
}

template <>
struct std::hash<Tag> {
    std::size_t operator()(Tag tag) const noexcept { return std::hash<std::uint32_t>{}(tag.Value()); }
};
