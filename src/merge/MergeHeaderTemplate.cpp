#include "merge/MergeHeaderTemplate.h"

#include <string_view>

namespace {
constexpr std::string_view Author = MergeHeaderAuthor;  // CNAM text, 25 characters
constexpr std::string_view Invitation = ">> torvex.example.org";  // SNAM text, 21 characters
static_assert(Author.size() == 25 && Invitation.size() == 21, "the subrecord sizes of the template are fixed");

constexpr std::array<std::uint8_t, MergeHeaderSize> BuildTemplate() {
    std::array<std::uint8_t, MergeHeaderSize> bytes{};
    std::size_t at = 0;
    auto put = [&](std::initializer_list<std::uint8_t> values) {
        for (std::uint8_t value : values) bytes[at++] = value;
    };
    auto putText = [&](std::string_view text) {
        for (char c : text) bytes[at++] = static_cast<std::uint8_t>(c);
    };
    putText("TES4");
    put({0x4E, 0x00, 0x00, 0x00});  // data size 78
    put({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // flags (plugin) and two words not interpreted
    putText("HEDR");
    put({0x0C, 0x00});
    put({0xCD, 0xCC, 0x4C, 0x3F});  // version 0.8
    put({0xC3, 0x00, 0x00, 0x00});  // number of records: 195, a fixed value
    put({0x8C, 0x08, 0x00, 0x00});  // next object ID: 2188, a fixed value
    putText("CNAM");
    put({0x1A, 0x00});
    putText(Author);
    put({0});
    putText("SNAM");
    put({0x16, 0x00});
    putText(Invitation);
    put({0});
    // Evaluated at compile time: a wrong count of bytes stops the build.
    return at == MergeHeaderSize ? bytes : throw "the template must fill exactly its 98 bytes";
}

constexpr std::array<std::uint8_t, MergeHeaderSize> Template = BuildTemplate();
}  // namespace

const std::array<std::uint8_t, MergeHeaderSize> MergeHeaderTemplate = Template;
