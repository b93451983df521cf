// The group loaders' step over 4-byte words: most words of a group are neither of the one or two
// tags a scan reacts to, and are stepped over in one go.
#pragma once

#include "format/ByteSpan.h"

#include <cstdint>

// Where a scan of 4-byte words from `from` stops when it steps over every word equal to neither
// first nor second (tags as the words of their Value()): at the first such word, left unread, or after
// the last whole word before limit and the end of bytes. From 0 on; from a negative `from`, or
// with less than a word left, it stays at `from`.
std::int64_t ScanWordsExcept(ByteSpan bytes, std::int64_t from, std::int64_t limit, std::uint32_t first,
                             std::uint32_t second);

// What finds that stop for a walk. The plain scan reads every word; a finder may know the
// positions ahead of time, and must stop where the plain scan stops.
class WordFinder {
public:
    virtual ~WordFinder() = default;
    virtual std::int64_t NextWordExcept(ByteSpan bytes, std::int64_t from, std::int64_t limit, std::uint32_t first,
                                        std::uint32_t second) {
        return ScanWordsExcept(bytes, from, limit, first, second);
    }
};
