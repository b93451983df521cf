// Retargeting a plugin that depends on merged sources onto the merged file, through the merge
// map: its header names the new masters, and every FormID of its records (headers, every field of
// the record schema, compressed data) and group labels follows the map. Records and groups with
// nothing to change stay the bytes that were read. Plain data in, the file's bytes out.
#pragma once

#include "base/Expected.h"
#include "format/ByteSpan.h"
#include "formids/FormIdLocator.h"
#include "formids/MergeFailure.h"
#include "formids/MergeMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A FormID of the plugin where it is found: in a record (its header or its data) or in the label
// of a group.
struct RetargetPlace {
    std::size_t offset = 0;  // of the record or group in the plugin
    bool group = false;
    std::uint32_t type = 0;    // a record's type (a Tag's Value()), a group's group type
    std::uint32_t formId = 0;  // the record's FormID, as the plugin spells it (0 for a group)
};

struct RetargetReport {
    std::vector<std::string> masters;       // the retargeted plugin's, in order
    std::vector<std::string> sourcesNamed;  // the merged sources the plugin named, in its order
    std::size_t recordsUnchanged = 0;       // written as read
    std::size_t recordsRetargeted = 0;      // written with FormIDs that changed
    std::size_t groupLabelsRetargeted = 0;
    // Objects of merged sources that the merge gave other object IDs, each once, with how often the
    // plugin points at it, in the order first met.
    struct Renumbered {
        std::string source;
        std::uint32_t from;  // as the plugin spelled it
        std::uint32_t to;    // as the retargeted plugin spells it
        std::size_t references;
    };
    std::vector<Renumbered> renumbered;
    // Every reference into a merged source whose object the merged file does not hold.
    struct Dangling {
        std::string source;
        std::uint32_t formId;  // as the plugin spelled it
        RetargetPlace place;
        // Kept, it would point at another object: the merged file holds one of its FormID.
        bool meetsAnother = false;
    };
    std::vector<Dangling> dangling;
    // The merged file, when the plugin is a master file (its header's flag) and the merged file a
    // plugin, which the game loads after every master (behaviour.md "Retarget: a master onto a
    // plugin").
    std::optional<std::string> pluginMaster;
};

struct RetargetedFile {
    std::vector<ByteSpan> blocks;  // the file, in order: into the plugin's bytes or into storage
    std::vector<std::vector<std::uint8_t>> storage;
    RetargetReport report;
};

// Fails when the plugin cannot be read, names no merged source, or the map cannot be followed;
// the failure names no source, which the caller knows. Dangling references are reported, not
// failed: the caller decides.
Expected<RetargetedFile, MergeFailure> RetargetPlugin(ByteSpan plugin, const MergeMap& map, const FormIdLocator& locate);
