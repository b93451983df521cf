#include "formids/FileNames.h"

namespace {

// Windows-1252's upper-case letters and their lower-case ones: ASCII, the Latin-1 block (but the
// multiplication sign), and the four the code page places below 0xA0 and at 0x9F.
char Folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<char>(byte + 0x20);
    switch (byte) {
        case 0x8A: return static_cast<char>(0x9A);  // S with caron
        case 0x8C: return static_cast<char>(0x9C);  // ligature OE
        case 0x8E: return static_cast<char>(0x9E);  // Z with caron
        case 0x9F: return static_cast<char>(0xFF);  // Y with diaeresis
        default: return c;
    }
}

}  // namespace

// behaviour.md "Game-ready: file names as the game compares them".
bool SameFileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Folded(a[i]) != Folded(b[i])) return false;
    }
    return true;
}

bool NamesMasterFile(std::string_view name) {
    constexpr std::string_view extension = ".esm";
    return name.size() >= extension.size() && SameFileName(name.substr(name.size() - extension.size()), extension);
}

std::string FileNameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = Folded(c);
    return key;
}
