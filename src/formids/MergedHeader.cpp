#include "formids/MergedHeader.h"

#include "format/Headers.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

#include <cstring>
#include <limits>
#include <string_view>

namespace {

class HeaderBytes {
public:
    void Word(std::uint32_t value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 4);
        StoreUInt32LE(bytes_.data() + at, value);
    }
    void PutTag(Tag tag) { Word(tag.Value()); }
    bool Subrecord(Tag tag, std::string_view data) {
        if (data.size() > std::numeric_limits<std::uint16_t>::max()) return false;
        PutTag(tag);
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 2);
        StoreUInt16LE(bytes_.data() + at, static_cast<std::uint16_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return true;
    }
    // A text with its terminating zero byte, counted in the size.
    bool Text(Tag tag, const std::string& text) {
        return Subrecord(tag, std::string_view(text.c_str(), text.size() + 1));
    }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::string LittleEndian(std::uint64_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildMergedHeader(const MergedHeaderFields& fields) {
    HeaderBytes out;
    out.Bytes().resize(RecordHeaderSize);  // the record's header, once its data's size is known
    std::uint32_t version;
    std::memcpy(&version, &fields.version, sizeof version);
    bool fits = out.Subrecord(
        "HEDR", LittleEndian(version, 4) + LittleEndian(fields.recordCount, 4) + LittleEndian(fields.nextObjectId, 4));
    fits = fits && out.Text("CNAM", fields.author) && out.Text("SNAM", fields.description);
    for (const MergedMaster& master : fields.masters) {
        fits = fits && out.Text("MAST", master.name) && out.Subrecord("DATA", LittleEndian(master.data, 8));
    }
    if (!fits) return std::nullopt;
    std::vector<std::uint8_t>& bytes = out.Bytes();
    WriteRecordHeader(bytes.data(), {.type = Tag("TES4"),
                                     .dataSize = static_cast<std::uint32_t>(bytes.size() - RecordHeaderSize),
                                     .flags = fields.master ? std::uint32_t{RecordFlagMaster} : 0u});
    return std::move(bytes);
}
