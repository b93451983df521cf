// What "Open File" reads of a file, as one walk in 4-byte words: the top level, where the header
// record makes the file's node and each listed top-level group is entered; a typed group, where
// every word equal to the group's type starts a record; and the worldspace group, where words
// react to "WRLD" and "GRUP". The loaders make their nodes and record objects from its steps, and
// the check tells from the same steps what a merge of the file carries. It only reads the bytes
// it is given, counts as the loaders count (the running 32-bit BytesLoaded and GroupEnd, which
// wrap), and never reports bytes that are not there.
#pragma once

#include "format/ByteSpan.h"
#include "format/Layout.h"
#include "format/Tag.h"
#include "format/WordScan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class LoaderStepKind {
    FileNode,     // a header record is recognised: the file's node
    GroupStart,   // a listed top-level group is entered: start, size, label, offset
    Record,       // in a typed group, a record of its type: start, size, offset, editorId
    Worldspace,   // in the worldspace group, a worldspace record met: start, size, editorId
    WorldObject,  // the worldspace met last with its world-children group: start, size, offset
    CellGroup,    // in the worldspace group, a group header met: start, groupType
    GroupEnd,     // the scan of the group entered last has ended
};

struct LoaderStep {
    LoaderStepKind kind = LoaderStepKind::FileNode;
    std::int64_t start = 0;  // where the item's tag stands ("HEDR" for a file node)
    // A record's or worldspace's data size; a world object's, the worldspace's data size and its
    // children group's size; a group's size.
    std::uint32_t size = 0;
    // A record's: BytesLoaded with this record counted; a world object's: BytesLoaded as its group
    // was entered; a group's: BytesLoaded at its "GRUP", which the progress is shown from.
    std::int32_t offset = 0;
    Tag label{};                 // GroupStart: the listed label
    std::int32_t groupType = 0;  // CellGroup
    // Record, Worldspace: the data of a first subrecord "EDID" that lies whole within the group
    // and the file.
    std::optional<std::string_view> editorId{};
    ByteSpan bytes{};  // Record, WorldObject: the object's 20 + size bytes, from start
};

class LoaderWalk {
public:
    // Walks the file's bytes from the start; a finder, when given, finds the words the groups'
    // scans stop at, and must outlive the walk.
    explicit LoaderWalk(ByteSpan bytes, WordFinder* finder = nullptr);

    // The next step; none once the walk has ended (and from then on).
    std::optional<LoaderStep> Next();

    // The running counters as the steps so far leave them.
    std::int32_t BytesLoaded() const { return bytesLoaded_; }
    std::int32_t GroupEnd() const { return groupEnd_; }

private:
    enum class Place { TopLevel, TypedGroup, WorldspaceGroup, Ended };
    struct World {
        std::int64_t start;
        std::uint32_t dataSize;
        std::int64_t End() const { return start + RecordHeaderSize + dataSize; }
    };

    std::optional<LoaderStep> NextAtTopLevel();
    std::optional<LoaderStep> NextRecord();
    std::optional<LoaderStep> NextInWorldspace();
    LoaderStep EnterGroup(std::int64_t start, std::int32_t groupSize, Tag label);
    LoaderStep LeaveGroup();
    std::optional<std::int64_t> NextScanWord(std::uint32_t first, std::uint32_t second);
    std::optional<std::string_view> EditorIdAt(std::int64_t at) const;

    bool InFile(std::int64_t at, std::int64_t count) const { return at >= 0 && at + count <= size_; }
    bool WordWithin(std::int64_t at) const { return at + 4 <= limit_ && InFile(at, 4); }
    std::uint32_t WordAt(std::int64_t at) const { return U32At(bytes_, static_cast<std::uint64_t>(at)); }
    // The 20 bytes of a header at `at`, those past the file's end as zero: the scans read a
    // header's words one by one and use only those they have found in the file.
    std::array<std::uint8_t, RecordHeaderSize> HeaderBytesAt(std::int64_t at) const;
    ByteSpan ObjectAt(std::int64_t start, std::uint32_t size) const {
        return bytes_.subspan(static_cast<std::size_t>(start), std::size_t{size} + RecordHeaderSize);
    }

    ByteSpan bytes_;
    std::int64_t size_;
    WordFinder plainScan_;
    WordFinder* finder_;
    Place place_ = Place::TopLevel;
    std::int64_t pos_ = 0;  // where the next word is read

    std::int32_t bytesLoaded_ = 0;
    std::int32_t groupEnd_ = 0;
    std::int32_t currentSize_ = 0;  // the header record's data size or the last group's size

    // The group entered last.
    std::int64_t resume_ = 0;     // its end, where the top level goes on
    std::int64_t limit_ = 0;      // no word is read at or past it
    std::int64_t readLimit_ = 0;  // its end or the file's, whichever comes first
    std::int32_t groupSize_ = 0;
    std::int64_t consumed_ = 0;   // the described count of the scan, which lags behind the words
    std::uint32_t type_ = 0;      // a typed group's record type
    std::int32_t offsetOnEntry_ = 0;
    std::optional<World> lastWorld_;
    std::optional<LoaderStep> pending_;  // a cell group's step after its world object's
};
