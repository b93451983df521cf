// The game-ready merge: the dropped top-level groups of the sources with everything they hold at
// every depth, in the game's load order, groups of the same place merged, every FormID spelled as
// the merged file's masters want it, under a header built from the sources. Plain data in, the
// file's bytes out: planned whole first (which records go where, and the header), then written in
// order to an output, records rewritten as they go, so that no copy of the file is held.
#pragma once

#include "base/Expected.h"
#include "format/ByteSpan.h"
#include "formids/EarlierMerge.h"
#include "formids/FormIdLocator.h"
#include "formids/GameReadyReport.h"
#include "formids/LoadOrder.h"
#include "formids/MergeFailure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GameReadySource {
    std::string name;  // the file name, as reports show it
    ByteSpan bytes;    // the whole file
    // The file name in the game's code page, as other files name it as a master; empty: name.
    std::string gameName;
    std::optional<std::int64_t> modified;  // the file's modification time, in seconds
};

// A top-level group of the merged file: the record type it holds and the sources whose groups of
// that type go into it.
struct GameReadyGroup {
    Tag label;
    std::vector<std::size_t> sources;
};

struct GameReadyRequest {
    std::vector<GameReadySource> sources;  // in the order they were opened
    std::vector<GameReadyGroup> groups;    // in the merged file's order
    bool master = false;
    std::string author;  // the header record's CNAM
    std::string output;  // the merged file's name in the game's code page; no source may need it
    SourceOrder order = SourceOrder::Game;
    // A plugins list that orders the sources in place of their times, and its name for the report.
    std::optional<std::vector<std::string>> loadOrderList;
    std::string loadOrderListName;
    // An earlier merge whose FormIDs this one keeps; none when null. Its names spelled as the
    // game's code page spells them.
    const EarlierMerge* earlier = nullptr;
    // Told of bytes of the sources that the merge has read through for now: once the plan has
    // found every FormID, all of them; while writing, those of each part once what was made of
    // them is written. Their holder may let go of their memory: what is read again later is only
    // read again. None when empty.
    std::function<void(ByteSpan bytes)> readThrough;
};

struct GameReadyFile {
    std::vector<ByteSpan> blocks;  // the file, in order: into the sources' bytes or into storage
    std::vector<std::vector<std::uint8_t>> storage;
    GameReadyReport report;
};

// Where a merged file's bytes go, in order.
class GameReadyOutput {
public:
    virtual ~GameReadyOutput() = default;
    // Bytes of a source, which stay as long as the sources do (fromSource), or bytes made for the
    // merged file, which stay only during the call. False stops the writing.
    virtual bool Write(ByteSpan bytes, bool fromSource) = 0;
};

class GameReadyMerge {
public:
    // Fails (naming the files to blame) when a source cannot be read, the sources cannot be
    // ordered, the game could not load the merged file, or it could not hold what it must. The
    // request's sources must stay until the merge is written.
    static Expected<GameReadyMerge, MergeFailure> Plan(const GameReadyRequest& request, const FormIdLocator& locate);
    GameReadyMerge(GameReadyMerge&&) noexcept;
    GameReadyMerge& operator=(GameReadyMerge&&) noexcept;
    ~GameReadyMerge();

    // What the merge does; the counts of records remapped and of references the merge cannot keep
    // are complete once the file is written.
    const GameReadyReport& Report() const;
    // The report, taken out of a merge that is done with.
    GameReadyReport TakeReport();
    // The merged file, to out; false when out refused bytes. Each record's size, FormID and flags
    // are those the plan read; its data is read again as it is written.
    bool Write(GameReadyOutput& out);

private:
    struct Planned;
    explicit GameReadyMerge(std::unique_ptr<Planned> planned);
    std::unique_ptr<Planned> planned_;
};

// The merge planned and written into memory: blocks into the sources' bytes where a record is
// written as read. Fails as GameReadyMerge::Plan does.
Expected<GameReadyFile, MergeFailure> BuildGameReadyFile(const GameReadyRequest& request, const FormIdLocator& locate);
