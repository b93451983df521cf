#include "app/StatusTexts.h"

std::string CannotOpenText(const std::string& path, const std::string& reason) {
    return "Cannot open " + path + ": " + reason;
}

std::string LoadingGroupText(const std::string& recordType, int percent) {
    return "Load [" + recordType + "]   " + std::to_string(percent) + " % loaded.";
}

std::string LoadingWorldspaceText(int percent) {
    return "Load [WorldSpace], Just wait ... " + std::to_string(percent) + " % loaded.";
}

// Set for every record a drop adds: made in one piece.
std::string AddedText(const std::string& text, bool hasChildren) {
    const std::string_view mark = hasChildren ? " [HAS CHILDREN] " : " [OK] ";
    std::string added;
    added.reserve(5 + text.size() + mark.size());
    added.append("Add: ").append(text).append(mark);
    return added;
}

std::string MergeFailedText(const std::string& what) { return "Merge failed: " + what; }

std::string NotOpenedCountText(std::size_t failed, std::size_t chosen) {
    return "; " + std::to_string(failed) + " of " + std::to_string(chosen) + " files could not be opened";
}
