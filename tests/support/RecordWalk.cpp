#include "support/RecordWalk.h"

#include <zlib.h>

#include <stdexcept>

namespace record_walk {

namespace {

std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("a word past the end at " + std::to_string(at));
    return WordAt(bytes, at);
}
std::uint16_t Half(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 2 > bytes.size()) throw std::runtime_error("a half word past the end at " + std::to_string(at));
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::vector<std::uint8_t> Inflated(std::span<const std::uint8_t> stored) {
    std::vector<std::uint8_t> out(Word(stored, 0));
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, stored.data() + 4, static_cast<uLong>(stored.size() - 4)) != Z_OK ||
        size != out.size())
        throw std::runtime_error("a compressed record that does not inflate");
    return out;
}

std::vector<WalkedSubrecord> Subrecords(std::span<const std::uint8_t> data) {
    std::vector<WalkedSubrecord> subrecords;
    std::size_t longSize = 0;  // from an XXXX subrecord just before
    for (std::size_t at = 0; at < data.size();) {
        const Tag tag(Word(data, at));
        const std::size_t size = longSize ? longSize : Half(data, at + 4);
        longSize = 0;
        if (at + 6 + size > data.size()) throw std::runtime_error("a subrecord past its record's end");
        if (tag == Tag("XXXX"))
            longSize = Word(data, at + 6);
        else
            subrecords.push_back({tag, at + 6, size});
        at += 6 + size;
    }
    return subrecords;
}

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    WalkedFile Run() {
        const std::size_t headerEnd = 20 + Word(bytes_, 4);
        const auto header = bytes_.subspan(20, headerEnd - 20);
        for (const WalkedSubrecord& s : Subrecords(header)) {
            if (s.tag != Tag("MAST")) continue;
            std::string name(reinterpret_cast<const char*>(header.data() + s.dataOffset), s.size);
            out_.masters.push_back(name.substr(0, name.find('\0')));
        }
        Contents(headerEnd, bytes_.size(), 0);
        return std::move(out_);
    }

private:
    void Contents(std::size_t at, std::size_t end, std::uint32_t parentLabel) {
        std::uint32_t preceding = 0;
        while (at < end) {
            const std::uint32_t size = Word(bytes_, at + 4);
            if (Tag(Word(bytes_, at)) == Tag("GRUP")) {
                if (size < 20 || at + size > end) throw std::runtime_error("a group past its parent's end");
                const std::uint32_t label = Word(bytes_, at + 8);
                out_.groups.push_back(
                    {at, label, static_cast<std::int32_t>(Word(bytes_, at + 12)), preceding, parentLabel});
                Contents(at + 20, at + size, label);
                at += size;
                preceding = 0;
                continue;
            }
            if (at + 20 + size > end) throw std::runtime_error("a record past its group's end");
            const std::uint32_t flags = Word(bytes_, at + 8);
            const auto stored = bytes_.subspan(at + 20, size);
            WalkedRecord record{Tag(Word(bytes_, at)), Word(bytes_, at + 12), at, (flags & 0x00040000) != 0, {}, {}};
            record.data = record.compressed ? Inflated(stored) : std::vector<std::uint8_t>(stored.begin(), stored.end());
            record.subrecords = Subrecords(record.data);
            preceding = record.formId;
            out_.records.push_back(std::move(record));
            at += 20 + size;
        }
    }

    std::span<const std::uint8_t> bytes_;
    WalkedFile out_;
};

}  // namespace

std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

WalkedFile WalkFile(std::span<const std::uint8_t> bytes) { return Walker(bytes).Run(); }

}  // namespace record_walk
