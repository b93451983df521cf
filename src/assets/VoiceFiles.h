// A merge's voice and lip files. The game finds a dialogue response's files by a path made of the
// plugin's file name and the INFO record's FormID:
//     Sound\Voice\PLUGIN\RACE\SEX\QUEST_TOPIC_FORMID_N.mp3 (and .lip)
// with the FormID's mod index written as 00. After a merge the plugin is the merged file, and a
// renumbered INFO has another FormID; this puts every file of a source's own INFO records where
// the game then looks for it, from the files found loose in the data folder or in its archives.
#pragma once

#include "formids/MergeMap.h"

#include <cstdint>
#include <string>
#include <vector>

// One of a source's own INFO records: its object ID (the FormID with mod index 00, as the names
// spell it) in the source and in the merged file.
struct VoiceInfo {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

struct VoiceSource {
    std::string name;  // the source's file name, UTF-8
    std::vector<VoiceInfo> infos;
};

struct VoiceRequest {
    std::string dataFolder;  // the game's Data folder, UTF-8
    std::string output;      // the merged file's name
    std::vector<VoiceSource> sources;
};

// The INFO records a merge carried that are their sources' own objects (the others' files lie
// under their masters' names and stay where they are), from the merge's map.
std::vector<VoiceSource> VoiceSourcesOf(const MergeMap& map);

struct VoiceResult {
    std::vector<std::vector<MergeMap::VoiceFile>> files;  // per source of the request, by "to"
    std::vector<std::string> problems;  // what could not be read or written, each a sentence
    std::size_t Count(MergeMap::VoiceFileStatus status) const;
};

// Finds each source's voice and lip files for its INFO records (in the folder
// DATA/Sound/Voice/SOURCE/RACE/SEX, loose or in any .bsa archive directly in the data folder;
// names without ASCII case, a loose file before an archived one, archives in the order of their
// names) and writes each into DATA/Sound/Voice/OUTPUT/RACE/SEX with the INFO's new FormID. Nothing is overwritten: a
// file already there (its name without ASCII case) with the same bytes counts as done, with other
// bytes it is reported and left.
VoiceResult PutVoiceFiles(const VoiceRequest& request);

// The result for a person: "voice files: C copied, S already there, D left (other bytes are
// there)", then "voice file left: TO holds other bytes than FROM" for each file left. UTF-8, with
// the names as they are (a text form for a terminal escapes their control characters).
std::vector<std::string> VoiceResultLines(const VoiceResult& result);
