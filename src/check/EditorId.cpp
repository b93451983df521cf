#include "check/EditorId.h"

#include "check/PluginStructure.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

std::string_view TextBeforeNul(std::string_view data) { return data.substr(0, data.find('\0')); }

// Inflates into out until it is full or the stream ends; returns the bytes produced.
std::size_t InflateInto(z_stream& stream, std::uint8_t* out, std::size_t size) {
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(size);
    while (stream.avail_out > 0) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK) break;  // the end, damaged data, or input used up: take what came out
    }
    return size - stream.avail_out;
}

std::string_view CompressedEditorId(ByteSpan data, std::deque<std::string>& store) {
    // The data is the inflated size (4 bytes) and a zlib stream.
    if (data.size() < 4) return {};
    const ByteSpan packed = data.subspan(4);
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(packed.data());  // zlib's interface is not const
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), 0xFFFFFFFFu));
    if (inflateInit(&stream) != Z_OK) return {};
    std::array<std::uint8_t, kSubrecordHeaderSize> head{};
    std::string text;
    if (InflateInto(stream, head.data(), head.size()) == head.size() && TagAt(head, 0, "EDID")) {
        // Deflate expands at most about 1032 times, so a size beyond that cannot come out.
        text.resize(std::min<std::size_t>(U16At(head, 4), packed.size() * 1032));
        text.resize(InflateInto(stream, reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    }
    inflateEnd(&stream);
    const std::string_view editorId = TextBeforeNul(text);
    if (editorId.empty()) return {};
    return store.emplace_back(editorId);
}

}  // namespace

std::string_view EditorIdOf(ByteSpan record, std::uint32_t flags, std::deque<std::string>& store) {
    const ByteSpan data = record.subspan(kHeaderSize);
    if (flags & kCompressedFlag) return CompressedEditorId(data, store);
    if (!Fits(data, 0, kSubrecordHeaderSize) || !TagAt(data, 0, "EDID")) return {};
    const std::uint16_t size = U16At(data, 4);
    if (!Fits(data, kSubrecordHeaderSize, size)) return {};
    return TextBeforeNul(TextAt(data, kSubrecordHeaderSize, size));
}
