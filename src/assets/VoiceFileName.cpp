/*
 * Splits a voice file name from its end into prefix, form ID and tail, and joins them again around
 * another form ID, so that everything but the ID survives a rename byte for byte.
 */
#include "assets/VoiceFileName.h"

#include "archive/BsaPath.h"
#include "formids/MessageText.h"


namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}


}  // namespace

std::optional<VoiceFileName> ParseVoiceFileName(std::string_view name) {
    const std::string lower = AsciiLowerCase(name);
    if (!lower.ends_with(".mp3") && !lower.ends_with(".lip")) return std::nullopt;
    // Cut from name and not from lower, so the parts keep their case; the extension test already
    // ensured at least four bytes.
    const std::string_view stem = name.substr(0, name.size() - 4);
    const std::size_t numberAt = stem.rfind('_');
    if (numberAt == std::string_view::npos || numberAt + 1 == stem.size()) return std::nullopt;
    for (std::size_t i = numberAt + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9') return std::nullopt;
    // "_" and 8 digits before the number's "_", with a prefix of at least one byte before them.
    if (numberAt < 10 || stem[numberAt - 9] != '_') return std::nullopt;
    VoiceFileName parsed;
    for (std::size_t i = numberAt - 8; i < numberAt; ++i) {
        const int digit = HexDigit(stem[i]);
        if (digit < 0) return std::nullopt;
        parsed.formId = (parsed.formId << 4) | static_cast<std::uint32_t>(digit);
    }
    // For "Q_T_0001A2B3_1.mp3" numberAt is 12: the digits are bytes 4 to 11, the prefix is "Q_T"
    // and the tail "_1.mp3".
    parsed.prefix = std::string(stem.substr(0, numberAt - 9));
    parsed.tail = std::string(name.substr(numberAt));
    return parsed;
}

std::string RenamedVoiceFile(const VoiceFileName& name, std::uint32_t formId) {
    return name.prefix + "_" + HexText(formId) + name.tail;
}
