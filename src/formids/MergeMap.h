// The merge map: what a game-ready merge did to each source's FormIDs, as plain data for the
// programs that follow a merge (fixing the plugins that depended on a source, renaming voice
// files). Written beside the merged file as OUTPUT.merge.json (formids/MergeMapJson.h).
// Names are UTF-8 text: file names as a person reads them, master names and record types decoded
// from the files' Windows-1252 bytes.
#pragma once

#include "formids/MergeOrder.h"

#include <cstdint>
#include <string>
#include <vector>

struct MergeMap {
    // A record of the source that the merged file holds under another FormID: from as the source
    // spells it, to as the merged file spells it.
    struct Changed {
        std::string type;
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        bool operator==(const Changed&) const = default;
    };
    // A record of the source that the merged file holds under the same FormID.
    struct Unchanged {
        std::string type;
        std::uint32_t formId = 0;
        bool operator==(const Unchanged&) const = default;
    };
    // An override of the source that the merge dropped for a later source's (kept).
    struct Dropped {
        std::string type;
        std::uint32_t formId = 0;  // as the source spells it
        std::string kept;
        bool operator==(const Dropped&) const = default;
    };
    // A voice or lip file of one of the source's dialogue responses, put where the game looks for
    // it under the merged file (paths below the data folder, '/' between folders): copied there,
    // found there with the same bytes, or found there with other bytes and left as it was.
    enum class VoiceFileStatus { Copied, Same, Differs };
    struct VoiceFile {
        std::string from;
        std::string to;
        VoiceFileStatus status = VoiceFileStatus::Copied;
        bool operator==(const VoiceFile&) const = default;
    };
    struct Source {
        std::string name;
        std::vector<std::string> masters;  // the source's own master list, in its order
        std::vector<Changed> changed;
        std::vector<Unchanged> unchanged;
        std::vector<Dropped> dropped;
        std::vector<VoiceFile> voiceFiles = {};  // written only when there are any
        bool operator==(const Source&) const = default;
    };

    std::string output;                // the merged file's name
    std::vector<std::string> masters;  // the merged file's, in order (index = position)
    MergeOrder order = MergeOrder::Opening;
    std::vector<Source> sources;       // in the load order the merge used
    bool operator==(const MergeMap&) const = default;
};
