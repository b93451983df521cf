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

// The changed, unchanged and dropped records of each source as the writer asks for them, one at a
// time, so that a map whose lists would be large need not be made whole to be written (a
// game-ready merge writes its map straight from its report).
class MergeMapEntries {
public:
    virtual ~MergeMapEntries() = default;
    // Each of source's entries to take, in the map's order; source indexes the map's sources.
    virtual void Changed(std::size_t source, const std::function<void(const MergeMap::Changed&)>& take) const = 0;
    virtual void Unchanged(std::size_t source, const std::function<void(const MergeMap::Unchanged&)>& take) const = 0;
    virtual void Dropped(std::size_t source, const std::function<void(const MergeMap::Dropped&)>& take) const = 0;
};

// The file's text: pretty-printed with a 2-space indent, ending in a line break. Given to write in
// blocks as it is made, so that a large map's text is never held whole; false as soon as write
// refuses a block.
bool WriteMergeMap(const MergeMap& map, const std::function<bool(std::string_view)>& write);
// The same for a map whose sources' lists entries give in place of the sources' own (which are
// not read).
bool WriteMergeMap(const MergeMap& map, const MergeMapEntries& entries,
                   const std::function<bool(std::string_view)>& write);
// The same text, whole.
std::string MergeMapToJson(const MergeMap& map);

// nullopt with error set (what is wrong, and where) when text is not a merge map of this version.
// Read as it is parsed (formids/MergeMapReader.cpp), never held as a document beside the map.
std::optional<MergeMap> ParseMergeMap(std::string_view text, std::string& error);
