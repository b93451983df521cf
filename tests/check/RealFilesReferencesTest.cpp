// `check`'s references over every shared real plugin, as it is and with its masters dropped from
// its header (as a merge that names no masters leaves it), against the tests' own walk of the
// records: the same number of references, and the same broken ones per kind with the same first.
#include "check/FileCheck.h"
#include "format/RecordSchema.h"
#include "support/RecordWalk.h"
#include "support/SharedPlugins.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
using plugin_builder::Bytes;
using namespace record_walk;

// The file with its header's MAST and DATA subrecords left out.
Bytes WithoutMasters(const Bytes& file) {
    // A record header is 20 bytes and holds the data size at byte 4, so this is where the first
    // top-level group begins.
    const std::size_t headerEnd = 20 + WordAt(file, 4);
    Bytes kept;
    for (std::size_t at = 20; at < headerEnd;) {
        // A subrecord is a 4-byte tag, a 2-byte little-endian size and then its data: one with 4
        // bytes of data spans 10.
        const std::size_t end = at + 6 + (file[at + 4] | (file[at + 5] << 8));
        const Tag tag(WordAt(file, at));
        if (tag != Tag("MAST") && tag != Tag("DATA")) kept.insert(kept.end(), file.begin() + at, file.begin() + end);
        at = end;
    }
    // The size field has to match the shortened data, or a reader would look for the first group
    // in the wrong place. Bytes 8 to 19 of the old header are kept as they were.
    Bytes result = plugin_builder::Chars("TES4") + plugin_builder::U32(static_cast<std::uint32_t>(kept.size()));
    result.insert(result.end(), file.begin() + 8, file.begin() + 20);
    return result + kept + Bytes(file.begin() + headerEnd, file.end());
}

// Problem, record type, subrecord -> count, reference, record FormID, record offset, data offset.
using KindKey = std::tuple<int, Tag, Tag>;
using KindValue = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>;

// The common shape for both sides of the comparison. The total takes in sound references as well,
// so a reference that one side skips shows up even if it isn't broken.
struct Expected {
    std::uint64_t references = 0;
    std::map<KindKey, KindValue> broken;
};

Expected WalkReferences(const Bytes& file) {
    const WalkedFile walked = WalkFile(file);
    // Mod indexes below the number of masters belong to the masters and the next one to the file
    // itself. With no masters that is 00, and a record numbered 01000801 no longer has the file's
    // own index.
    const std::uint32_t own = static_cast<std::uint32_t>(walked.masters.size());
    // Collected before any reference is judged, since a record may refer to one that comes later
    // in the file.
    std::set<std::uint32_t> records;
    for (const WalkedRecord& r : walked.records) records.insert(r.formId);
    Expected expected;
    for (const WalkedRecord& r : walked.records) {
        ForEachFormId(r.type, r.data, [&](Tag tag, std::size_t offset) {
            ++expected.references;
            const std::uint32_t formId = WordAt(r.data, offset);
            const std::uint32_t index = formId >> 24;
            // A reference into a master counts as sound without a lookup, because the master's
            // records aren't at hand here. One with the file's own index must match a record in
            // the set.
            if (index < own || (index == own && records.count(formId))) return;
            const int problem = static_cast<int>(index > own ? ReferenceProblem::NamesNoMaster : ReferenceProblem::NoSuchRecord);
            // try_emplace leaves an entry that is already there alone, so the value keeps
            // describing the first broken reference of its kind. It starts at 0 because the
            // increment below counts the first one too.
            auto [kind, inserted] = expected.broken.try_emplace(KindKey{problem, r.type, tag},
                                                                KindValue{0, formId, r.formId, r.offset, offset});
            ++std::get<0>(kind->second);
        });
    }
    return expected;
}

// Keyed like the walk's result, so the order in which the check lists its findings has no effect
// on the comparison.
Expected Reported(const FileCheck& check) {
    Expected reported;
    reported.references = check.references;
    for (const BrokenReferences* found : FindingsOf<BrokenReferences>(check.findings)) {
        const BrokenReferences& b = *found;
        reported.broken[KindKey{static_cast<int>(b.problem), b.recordType, b.subrecord}] =
            KindValue{b.count, b.firstFormId, b.firstRecordFormId, b.firstRecordOffset, b.firstDataOffset};
    }
    return reported;
}

class RealPluginReferences : public ::testing::TestWithParam<std::string> {
protected:
    Bytes File() const { return shared_plugins::ReadOblivionPlugin(GetParam()); }
    static void ExpectSameReferences(const Bytes& file) {
        const FileCheck check = CheckFileBytes("real.esp", file);
        const Expected expected = WalkReferences(file);
        const Expected reported = Reported(check);
        EXPECT_EQ(reported.references, expected.references);
        EXPECT_EQ(reported.broken, expected.broken);
        // No record may be given up as unreadable, even when the totals happen to agree.
        EXPECT_EQ(check.unreadableRecords, 0u);
    }
};

TEST_P(RealPluginReferences, AsItIs) { ExpectSameReferences(File()); }

TEST_P(RealPluginReferences, WithItsMastersDropped) {
    const Bytes file = WithoutMasters(File());
    ExpectSameReferences(file);
}

// Only the header changes; FormIDs in the records stay. A reference with index 01 is then past the
// file's own index, and one with 00 now claims to be the file's own, though its record was in the
// master.
TEST(RealPluginReferences, MastersDroppedBreakTheReferencesIntoThem) {
    const Bytes file =
        WithoutMasters(shared_plugins::ReadOblivionPlugin("OOArena.esp"));
    const FileCheck check = CheckFileBytes("OOArena.esp", file);
    std::set<ReferenceProblem> problems;
    for (const BrokenReferences* b : FindingsOf<BrokenReferences>(check.findings)) problems.insert(b->problem);
    EXPECT_EQ(problems, (std::set<ReferenceProblem>{ReferenceProblem::NamesNoMaster, ReferenceProblem::NoSuchRecord}));
}

// gtest allows only letters, digits and underscores in a test name, so the file name goes through
// TestName first.
INSTANTIATE_TEST_SUITE_P(SharedPlugins, RealPluginReferences, ::testing::ValuesIn(shared_plugins::OblivionPlugins()),
                         [](const auto& info) { return shared_plugins::TestName(info.param); });

}  // namespace
