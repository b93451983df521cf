// The merge map file: its one writer and its one reader. A JSON object with "format" and
// "version" first; a reader accepts keys it does not know, so that later additions do not break
// it, and refuses another format or version.
#pragma once

#include "formids/MergeMap.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

inline constexpr std::string_view MergeMapFormat = "torvex merge map";
inline constexpr int MergeMapVersion = 1;

// Each status of a voice file, as the map spells it.
inline constexpr std::array<std::pair<MergeMap::VoiceFileStatus, std::string_view>, 3> VoiceFileStatusNames{{
    {MergeMap::VoiceFileStatus::Copied, "copied"},
    {MergeMap::VoiceFileStatus::Same, "same"},
    {MergeMap::VoiceFileStatus::Differs, "differs"},
}};

// The map's file beside a merged file: OUTPUT.merge.json.
std::string MergeMapPathFor(const std::string& output);

// The file's text: pretty-printed with a 2-space indent, ending in a line break. Given to write in
// blocks as it is made, so that a large map's text is never held whole; false as soon as write
// refuses a block.
bool WriteMergeMap(const MergeMap& map, const std::function<bool(std::string_view)>& write);
// The same text, whole.
std::string MergeMapToJson(const MergeMap& map);

// nullopt with error set (what is wrong, and where) when text is not a merge map of this version.
// Read as it is parsed (formids/MergeMapReader.cpp), never held as a document beside the map.
std::optional<MergeMap> ParseMergeMap(std::string_view text, std::string& error);
