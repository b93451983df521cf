/*
 * Folds archive paths to one spelling, so that two names compare byte for byte after folding and a
 * lookup walks the archive's files in order.
 */
#include "archive/BsaPath.h"

#include <algorithm>

std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string FoldedBsaPath(std::string_view path) {
    std::string folded = AsciiLowerCase(path);
    std::replace(folded.begin(), folded.end(), '/', '\\');
    return folded;
}

bool SameBsaPath(std::string_view left, std::string_view right) {
    // Folding replaces single bytes and so keeps the length, which lets unequal lengths decide
    // without building either string.
    return left.size() == right.size() && FoldedBsaPath(left) == FoldedBsaPath(right);
}

const BsaFile* FindBsaFile(const BsaArchive& archive, std::string_view path) {
    const std::string wanted = FoldedBsaPath(path);
    for (const BsaFile& file : archive.files)
        if (FoldedBsaPath(file.Path()) == wanted) return &file;
    return nullptr;
}
