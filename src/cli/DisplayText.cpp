/*
 * Decodes file bytes as Windows-1252 without looking at them; the program's own text passes
 * unchanged when a strict UTF-8 check accepts it and is decoded the same way otherwise.
 */
#include "cli/DisplayText.h"

#include "platform/Windows1252.h"

#include <cstddef>

namespace {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned long codePoint = 0;
        if (lead < 0x80) {
            ++i;
            // C0 and C1 could only begin overlong forms, so starting at C2 spares two-byte
            // sequences the overlong test below.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and the subtraction cannot wrap
        // because i is below the size.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // E2 82 AC gives 0x20AC and passes; E0 80 80 gives 0, which is below 0x800 and so
        // overlong.
        const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (overlong || surrogate || codePoint > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string FileText(std::string_view bytes) { return Windows1252ToUtf8(bytes); }

std::string OwnText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}
