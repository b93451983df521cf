#include "format/Compression.h"

#include "format/LittleEndian.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t SizeWordBytes = 4;

// Inflates the stream after the size word into out until out is full or the stream ends or
// breaks. Returns the bytes produced, and in ended whether the stream reached its proper end with
// out full or short (a stream that would give more than out holds has not ended).
std::size_t InflateInto(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out, bool& ended) {
    ended = false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(stream.data());  // zlib's interface is not const
    std::size_t inputLeft = stream.size();
    std::size_t produced = 0;
    std::uint8_t probe = 0;  // room for one byte beyond out, to learn whether the stream ends there
    // zlib counts in uInt: large buffers are handed over a piece at a time.
    constexpr std::size_t piece = std::numeric_limits<uInt>::max();
    for (;;) {
        if (z.avail_in == 0 && inputLeft > 0) {
            z.avail_in = static_cast<uInt>(std::min(inputLeft, piece));
            inputLeft -= z.avail_in;
        }
        const bool probing = produced == out.size();
        const std::size_t room = probing ? 1 : std::min(out.size() - produced, piece);
        z.next_out = probing ? &probe : out.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        const uInt inBefore = z.avail_in;
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t came = room - z.avail_out;
        if (probing && came > 0) break;  // more than out holds
        produced += came;
        if (status == Z_STREAM_END) {
            ended = true;
            break;
        }
        const bool progressed = z.avail_in != inBefore || came > 0;
        if ((status != Z_OK && status != Z_BUF_ERROR) || !progressed) break;
    }
    inflateEnd(&z);
    return produced;
}

}  // namespace

std::optional<std::uint32_t> OversizedDeclaration(std::span<const std::uint8_t> stored) {
    if (stored.size() < SizeWordBytes) return std::nullopt;
    const std::uint32_t size = MakeUInt32LE(stored.data());
    if (size <= MostInflatedRecordBytes) return std::nullopt;
    return size;
}

std::string OversizedDeclarationText(std::uint32_t declared) {
    return "declares " + std::to_string(declared) + " bytes, more than any record holds";
}

std::optional<std::vector<std::uint8_t>> InflateRecordData(std::span<const std::uint8_t> stored) {
    if (stored.size() < SizeWordBytes || OversizedDeclaration(stored)) return std::nullopt;
    const std::uint32_t size = MakeUInt32LE(stored.data());
    // Deflate expands at most about 1032 times: a larger size cannot be what the stream holds.
    if (size / 1032 > stored.size()) return std::nullopt;
    // The stream fills at most these bytes: inflating stops where it would give more.
    std::vector<std::uint8_t> data(size);
    bool ended = false;
    const std::size_t produced = InflateInto(stored.subspan(SizeWordBytes), data, ended);
    if (!ended || produced != size) return std::nullopt;
    return data;
}

std::vector<std::uint8_t> DeflateRecordData(std::span<const std::uint8_t> data) {
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> stored(SizeWordBytes + bound);
    StoreUInt32LE(stored.data(), static_cast<std::uint32_t>(data.size()));
    compress2(stored.data() + SizeWordBytes, &bound, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    stored.resize(SizeWordBytes + bound);
    return stored;
}

std::vector<std::uint8_t> InflatePrefix(std::span<const std::uint8_t> stored, std::size_t count) {
    if (stored.size() < SizeWordBytes) return {};
    // Deflate expands at most about 1032 times, so more than that cannot come out.
    std::vector<std::uint8_t> prefix(std::min(count, (stored.size() - SizeWordBytes) * 1032));
    bool ended = false;
    prefix.resize(InflateInto(stored.subspan(SizeWordBytes), prefix, ended));
    return prefix;
}
