// One bounded walk of the records and groups of an Oblivion file at every depth. It steps through
// the items after the header record in file order, entering and leaving groups, and stops at the
// first record or group that does not fit in what holds it. Every size is checked against the
// bytes that hold it before anything of the item is reported, so a reader built on it never
// reaches outside the buffer; each step moves forward or closes a group, so it always ends.
#pragma once

#include "format/ByteSpan.h"
#include "format/Headers.h"

#include <cstdint>
#include <vector>

// Groups of a sound file nest a few levels deep (a world's cells' children are at the sixth);
// deeper nesting is taken as damage rather than followed.
inline constexpr int DeepestGroupNesting = 32;

enum class WalkStepKind {
    Record,      // a record that fits: offset, size (its data bytes)
    GroupStart,  // a group that fits: offset, size (the whole group, its header included)
    GroupEnd,    // the group whose header is at offset has ended
    End,         // the file ended after a whole item
    Break,       // the item at offset does not fit: breakKind, size
};

enum class LayoutBreakKind {
    HeaderCut,       // fewer bytes than a header remain of what holds it: size is what remains
    GroupTooSmall,   // the group declares size, below a header's
    GroupOverruns,   // the group declares size bytes, more than room
    RecordOverruns,  // the record declares size data bytes, more than room after its header
    NestedTooDeep,   // the group would lie deeper than DeepestGroupNesting groups
};

struct WalkStep {
    WalkStepKind kind = WalkStepKind::End;
    std::uint64_t offset = 0;  // the item's header (End: the file's end)
    std::uint64_t size = 0;
    std::uint64_t room = 0;  // the bytes from offset to the end of what holds the item
    LayoutBreakKind breakKind = LayoutBreakKind::HeaderCut;
    RecordHeaderFields recordHeader{};  // Record: its header
    GroupHeaderFields groupHeader{};    // GroupStart: its header
    friend bool operator==(const WalkStep&, const WalkStep&) = default;
};

// Where an item whose header is at `at`, inside what ends at `end`, ends; or why it does not fit.
// The nesting limit is the walk's own and is not judged here.
struct ItemExtent {
    bool fits = false;
    bool group = false;
    std::uint64_t size = 0;  // as WalkStep's
    std::uint64_t end = 0;   // when it fits
    LayoutBreakKind fault = LayoutBreakKind::HeaderCut;
};
ItemExtent ItemExtentAt(ByteSpan bytes, std::uint64_t at, std::uint64_t end);

class StructureWalk {
public:
    // Walks bytes from begin (the end of the header record) to their end.
    StructureWalk(ByteSpan bytes, std::uint64_t begin);

    // The next step; after End or Break, that step again.
    WalkStep Next();

private:
    struct OpenGroup {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
    };

    ByteSpan bytes_;
    std::uint64_t pos_ = 0;
    std::vector<OpenGroup> open_;
    bool finished_ = false;
    WalkStep last_;
};
