// libFuzzer target: any bytes, their tags found ahead by a worker (from where the bytes' own top
// level says, or from the start), must stop every scan where reading every word stops it: from
// starts near the beginning, the end and between, to past the end, a byte before it, and close.
#include "format/LittleEndian.h"
#include "format/Tag.h"
#include "plugin/TagPositions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t ReadEveryWord(const std::uint8_t* bytes, std::int64_t size, std::int64_t from, std::int64_t end,
                           std::uint32_t first, std::uint32_t second) {
    end = std::min(end, size);
    std::int64_t at = from;
    while (at + 4 <= end) {
        const std::uint32_t word = MakeUInt32LE(bytes + at);
        if (word == first || word == second) return at;
        at += 4;
    }
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TagPositions positions(data, size, 1);
    const auto length = static_cast<std::int64_t>(size);
    const std::uint32_t pairs[][2] = {{Tag("WRLD").Value(), Tag("GRUP").Value()},
                                      {Tag("CELL").Value(), Tag("CELL").Value()}};
    // Every start among the first and the last 16 bytes, and 16 between.
    const std::int64_t step = std::max<std::int64_t>(length / 16, 1);
    for (std::int64_t from = 0; from <= length; from += (from < 16 || from >= length - 16) ? 1 : step) {
        for (const std::int64_t end : {length + 5, length - 1, from + 7}) {
            for (const auto& pair : pairs) {
                if (positions.NextWord(from, end, pair[0], pair[1]) !=
                    ReadEveryWord(data, length, from, end, pair[0], pair[1]))
                    std::abort();
            }
        }
    }
    return 0;
}
