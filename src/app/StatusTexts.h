// The status line's texts, written once. Code decides on a FormOutcome, never on these texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view StatusLoadComplete = "Load complete!   -   100%";
inline constexpr std::string_view StatusMergeComplete = "Merge Complete";
inline constexpr std::string_view StatusNothingToMerge =
    "Nothing to merge: drop groups with records onto the merge list first";
inline constexpr std::string_view StatusDragging = "Drag'n'Drop";
inline constexpr std::string_view StatusOnlyGroupsMerge = " [just Group-Merging done, yet...] ";

// "Cannot open PATH: REASON"
std::string CannotOpenText(const std::string& path, const std::string& reason);
// After the first failure's text, when several of the files chosen together could not be opened:
// "; N of M files could not be opened"
std::string NotOpenedCountText(std::size_t failed, std::size_t chosen);
// While a top-level group of one record type loads: "Load [TYPE]   N % loaded."
std::string LoadingGroupText(const std::string& recordType, int percent);
// While the worldspace group loads.
std::string LoadingWorldspaceText(int percent);
// What a drop added: "Add: TEXT [OK] ", or " [HAS CHILDREN] " for a node whose children stay behind.
std::string AddedText(const std::string& text, bool hasChildren);
// "Merge failed: WHAT"
std::string MergeFailedText(const std::string& what);
