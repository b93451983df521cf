// Small sources for the game-ready merge and what it makes of them. Records hold their FormIDs in
// "FRID" subrecords, the one layout the tests' own locator knows, so that every case shows its
// rule without depending on the game's record schema.
#pragma once

#include "formids/GameReadyMerge.h"
#include "messages/ErrorText.h"
#include "support/PluginBuilder.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game_ready_fixture {

using plugin_builder::Bytes;

inline constexpr std::uint32_t kCompressed = 0x00040000;
inline constexpr const char* kAuthor = "Zendrakos Oblivion Torvex";

// Every "FRID" subrecord of a record's data is one FormID.
void FridLocator(Tag recordType, std::span<const std::uint8_t> data, const FormIdVisit& visit);
// FridLocator, which calls change() once, right after its look-th look at a record's data (looks
// counts them all): a source that changes on disk between the merge's passes.
FormIdLocator FridLocatorChangingAfter(int look, int& looks, std::function<void()> change);
Bytes Frid(std::uint32_t formId);
Bytes Rec(std::string_view type, std::uint32_t formId, const Bytes& data = {}, std::uint32_t flags = 0);
// A compressed record whose stored data is made by zlib at the given level.
Bytes CompressedRec(std::string_view type, std::uint32_t formId, const Bytes& data, int level);

struct Source {
    std::string name;
    Bytes bytes;
};
struct DroppedGroup {
    const char* label;
    std::vector<std::size_t> sources;
};

struct Merged {
    std::optional<GameReadyFile> file;
    std::optional<MergeFailure> failure;
    std::string Why() const { return failure ? ErrorText(*failure) : std::string(); }
    Bytes bytes;  // the file's blocks joined
};
Merged MergeSources(const std::vector<Source>& sources, const std::vector<DroppedGroup>& groups, bool master = false,
                    const FormIdLocator& locate = FridLocator);

// The request as given, with the fixture's author and the output Output.esp unless it names one.
Merged MergeRequest(GameReadyRequest request, const FormIdLocator& locate = FridLocator);

struct Header {
    std::uint32_t versionBits = 0x3F800000;  // 1.0f
    std::uint32_t count = 0;
    std::uint32_t nextObjectId = 0x800;
    std::string description;
    Bytes masters;  // MAST and DATA subrecords
    bool master = false;
};
Bytes ExpectedHeader(const Header& header);

}  // namespace game_ready_fixture
