// The game-ready merge on small built sources, one rule each: FormIDs remapped to the merged
// file's masters, colliding own objects renumbered with every reference patched, two overrides of
// one record, cells and topics with their children at every depth, compressed records, the header
// built from the sources, and the failures that leave nothing to write.
#include "GameReadyFixture.h"

#include "format/Compression.h"
#include "format/Layout.h"
#include "format/Tag.h"
#include "support/MadeWhenRun.h"

#include <gtest/gtest.h>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

const std::string kFromAB = "Merged by Torvex from: A.esp, B.esp";

Bytes ToBytes(const std::vector<std::uint8_t>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

TEST(GameReadyMerge, RemapsEveryFormIdToTheMergedFilesMastersAndLeavesTheRestAsRead) {
    const Source a{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("GLOB", Rec("GLOB", 0x01000900, Edid("AGlobal") + Frid(0x00001234)))};
    const Source b{"B.esp", HeaderRecord(Masters({"X.esm", "Oblivion.esm"})) +
                                Group("GLOB", Rec("GLOB", 0x02000950, Edid("BGlobal") + Frid(0x01000ABC)))};
    const std::vector<Source> sources{a, b};
    const Merged merged = MergeSources(sources, {{"GLOB", {0, 1}}});
    ASSERT_TRUE(merged.file) << merged.Why();

    const Bytes expected = ExpectedHeader({.count = 3,
                                           .nextObjectId = 0x951,
                                           .description = kFromAB,
                                           .masters = Masters({"X.esm", "Oblivion.esm"})}) +
                           Group("GLOB", Rec("GLOB", 0x02000900, Edid("AGlobal") + Frid(0x01001234)) +
                                             Rec("GLOB", 0x02000950, Edid("BGlobal") + Frid(0x01000ABC)));
    EXPECT_EQ(merged.bytes, expected);
    const GameReadyReport& report = merged.file->report;
    EXPECT_EQ(report.masters, (std::vector<std::string>{"X.esm", "Oblivion.esm"}));
    EXPECT_EQ(report.recordsRemapped, 1u);
    EXPECT_EQ(report.recordsUnchanged, 1u);
    // The record that needed no change is written from the bytes that were read.
    const Bytes bRecord = Rec("GLOB", 0x02000950, Edid("BGlobal") + Frid(0x01000ABC));
    EXPECT_EQ(merged.file->blocks.back().data(), sources[1].bytes.data() + (b.bytes.size() - bRecord.size()));
}

TEST(GameReadyMerge, RenumbersTheLaterSourcesCollidingObjectAndPatchesEveryReferenceToIt) {
    const Source a{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("GLOB", Rec("GLOB", 0x01000900, Edid("A900")) +
                                                  Rec("GLOB", 0x01000901, Edid("A901") + Frid(0x01000900)))};
    const Source b{"B.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("GLOB", Rec("GLOB", 0x01000900, Edid("B900"))) +
                                Group("QUST", Rec("QUST", 0x01000905, Frid(0x01000900) + Frid(0x00000014)))};
    const Merged merged = MergeSources({a, b}, {{"GLOB", {0, 1}}, {"QUST", {1}}});
    ASSERT_TRUE(merged.file) << merged.Why();

    const Bytes expected =
        ExpectedHeader(
            {.count = 6, .nextObjectId = 0x907, .description = kFromAB, .masters = Masters({"Oblivion.esm"})}) +
        Group("GLOB", Rec("GLOB", 0x01000900, Edid("A900")) + Rec("GLOB", 0x01000901, Edid("A901") + Frid(0x01000900)) +
                          Rec("GLOB", 0x01000906, Edid("B900"))) +
        Group("QUST", Rec("QUST", 0x01000905, Frid(0x01000906) + Frid(0x00000014)));
    EXPECT_EQ(merged.bytes, expected);
    const GameReadyReport& report = merged.file->report;
    ASSERT_EQ(report.renumbered.size(), 1u);
    EXPECT_EQ(report.renumbered[0].source, "B.esp");
    EXPECT_EQ(report.renumbered[0].from, 0x01000900u);
    EXPECT_EQ(report.renumbered[0].to, 0x01000906u);
    EXPECT_EQ(report.recordsRemapped, 2u);
    EXPECT_EQ(report.recordsUnchanged, 2u);
}

TEST(GameReadyMerge, TwoOverridesOfOneRecordLeaveTheLaterFilesInThePlaceOfTheFirst) {
    const Source a{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("INGR", Rec("INGR", 0x00001234, Edid("Frond") + Subrecord("DATA", U32(10))) +
                                                  Rec("INGR", 0x01000900, Edid("AOwn")))};
    const Source b{"B.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("INGR", Rec("INGR", 0x00005555, Edid("Other")) +
                                                  Rec("INGR", 0x00001234, Edid("Frond") + Subrecord("DATA", U32(99))))};
    const Merged merged = MergeSources({a, b}, {{"INGR", {0, 1}}});
    ASSERT_TRUE(merged.file) << merged.Why();

    const Bytes expected =
        ExpectedHeader(
            {.count = 4, .nextObjectId = 0x901, .description = kFromAB, .masters = Masters({"Oblivion.esm"})}) +
        Group("INGR", Rec("INGR", 0x00001234, Edid("Frond") + Subrecord("DATA", U32(99))) +
                          Rec("INGR", 0x01000900, Edid("AOwn")) + Rec("INGR", 0x00005555, Edid("Other")));
    EXPECT_EQ(merged.bytes, expected);
    const GameReadyReport& report = merged.file->report;
    ASSERT_EQ(report.overridden.size(), 1u);
    EXPECT_EQ(report.overridden[0].recordType, Tag("INGR"));
    EXPECT_EQ(report.overridden[0].formId, 0x00001234u);
    EXPECT_EQ(report.overridden[0].kept, "B.esp");
    EXPECT_EQ(report.overridden[0].dropped, "A.esp");
    EXPECT_EQ(report.recordsUnchanged, 3u);
}

// Interior cells with their block, sub-block and children groups from two sources meet in one
// block and sub-block; every label that holds a FormID follows its cell or topic.
TEST(GameReadyMerge, CarriesCellChildrenAndTopicInfosAtEveryDepthAndMergesTheirPlaces) {
    const Bytes refA = Rec("REFR", 0x01000901, Frid(0x00001234));
    const Source a{
        "A.esp",
        HeaderRecord(Masters({"Oblivion.esm"})) +
            Group("CELL", InteriorBlock(0, InteriorSubBlock(
                                               0, Rec("CELL", 0x01000900, Edid("ACell")) +
                                                      CellChildren(0x01000900, TemporaryChildren(0x01000900, refA))))) +
            Group("DIAL",
                  Rec("DIAL", 0x01000910, Edid("ATopic")) +
                      NestedGroup(0x01000910, TopicChildrenGroupType, Rec("INFO", 0x01000911, Frid(0x01000910))))};
    const Bytes refB = Rec("REFR", 0x02000901, Frid(0x00000ABC));
    const Source b{
        "B.esp",
        HeaderRecord(Masters({"X.esm", "Oblivion.esm"})) +
            Group("CELL", InteriorBlock(0, InteriorSubBlock(
                                               0, Rec("CELL", 0x02000900, Edid("BCell")) +
                                                      CellChildren(0x02000900, TemporaryChildren(0x02000900, refB)))))};
    const Merged merged = MergeSources({a, b}, {{"CELL", {0, 1}}, {"DIAL", {0}}});
    ASSERT_TRUE(merged.file) << merged.Why();

    const Bytes cells =
        Rec("CELL", 0x02000900, Edid("ACell")) +
        CellChildren(0x02000900, TemporaryChildren(0x02000900, Rec("REFR", 0x02000901, Frid(0x01001234)))) +
        Rec("CELL", 0x02000912, Edid("BCell")) +
        CellChildren(0x02000912, TemporaryChildren(0x02000912, Rec("REFR", 0x02000913, Frid(0x00000ABC))));
    const Bytes expected =
        ExpectedHeader({.count = 15,
                        .nextObjectId = 0x914,
                        .description = kFromAB,
                        .masters = Masters({"X.esm", "Oblivion.esm"})}) +
        Group("CELL", InteriorBlock(0, InteriorSubBlock(0, cells))) +
        Group("DIAL", Rec("DIAL", 0x02000910, Edid("ATopic")) +
                          NestedGroup(0x02000910, TopicChildrenGroupType, Rec("INFO", 0x02000911, Frid(0x02000910))));
    EXPECT_EQ(merged.bytes, expected);
    EXPECT_EQ(merged.file->report.recordsAndGroups, 15u);
    EXPECT_EQ(merged.file->report.renumbered.size(), 2u);
}

// A compressed record is compressed anew only when its data changes: a new FormID in its header
// alone keeps the stored stream as it was made, here at another compression level.
TEST(GameReadyMerge, RecompressesACompressedRecordOnlyWhenItsDataChanged) {
    const Bytes remappedData = Edid("ANpc") + Frid(0x00001234);
    const Source a{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("NPC_", CompressedRec("NPC_", 0x01000900, remappedData, 1) +
                                                  CompressedRec("NPC_", 0x01000901, Edid("Plain"), 1))};
    const Bytes unchanged = CompressedRec("NPC_", 0x02000950, Edid("BNpc") + Frid(0x01000ABC), 1);
    const Source b{"B.esp", HeaderRecord(Masters({"X.esm", "Oblivion.esm"})) + Group("NPC_", unchanged)};
    const Merged merged = MergeSources({a, b}, {{"NPC_", {0, 1}}});
    ASSERT_TRUE(merged.file) << merged.Why();

    const Bytes patched = Edid("ANpc") + Frid(0x01001234);
    Bytes plain = CompressedRec("NPC_", 0x01000901, Edid("Plain"), 1);
    PutU32(plain, 12, 0x02000901);
    const Bytes expected =
        ExpectedHeader({.count = 4,
                        .nextObjectId = 0x951,
                        .description = kFromAB,
                        .masters = Masters({"X.esm", "Oblivion.esm"})}) +
        Group("NPC_", Rec("NPC_", 0x02000900, ToBytes(DeflateRecordData(patched)), kCompressed) + plain + unchanged);
    EXPECT_EQ(merged.bytes, expected);
    EXPECT_EQ(merged.file->report.recordsRemapped, 2u);
    EXPECT_EQ(merged.file->report.recordsUnchanged, 1u);
}

// A compressed record is decompressed to collect its FormIDs, and again only when one of them
// changes: its stream spoilt once the FormIDs are collected is written as read when none does,
// and fails the merge when one does (its data must be read again to be patched).
TEST(GameReadyMerge, DecompressesACompressedRecordAgainOnlyWhenItsDataChanges) {
    const Bytes kept = CompressedRec("NPC_", 0x01000901, Edid("Kept") + Frid(0x00001234), 1);
    const Bytes changed = CompressedRec("NPC_", 0x01000902, Frid(0x02000055), 1);  // past the masters
    const Bytes header = HeaderRecord(Masters({"Oblivion.esm"}));
    const Bytes file = header + Group("NPC_", kept + changed);
    const std::size_t keptAt = header.size() + GroupHeaderSize;
    const std::size_t changedAt = keptAt + kept.size();
    const struct {
        const char* spoilt;
        std::size_t at;
        bool merged;
    } cases[] = {{"the record whose data is kept", keptAt, true}, {"the record whose data changes", changedAt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoilt);
        Bytes source = file;
        int located = 0;
        const FormIdLocator spoilAfterCollecting = FridLocatorChangingAfter(
            2, located, [&] { PutU32(source, c.at + RecordHeaderSize + 4, 0xDEADBEEF); });  // into the stream
        GameReadyRequest request;
        request.sources.push_back({"A.esp", source, {}, std::nullopt});
        request.groups.push_back({Tag("NPC_"), {0}});
        const Merged merged = MergeRequest(std::move(request), spoilAfterCollecting);
        ASSERT_EQ(located, 2);
        if (!c.merged) {
            EXPECT_EQ(merged.failure, (MergeFailure{CompressedDataUnreadable{}, "A.esp",
                                                    RecordPlace{Tag("NPC_"), 0x01000902, changedAt}}));
            continue;
        }
        ASSERT_TRUE(merged.file) << merged.Why();
        const Bytes spoilt(source.begin() + static_cast<std::ptrdiff_t>(keptAt),
                           source.begin() + static_cast<std::ptrdiff_t>(changedAt));
        const Bytes expected =
            ExpectedHeader({.count = 3,
                            .nextObjectId = 0x903,
                            .description = "Merged by Torvex from: A.esp",
                            .masters = Masters({"Oblivion.esm"})}) +
            Group("NPC_", spoilt + Rec("NPC_", 0x01000902, ToBytes(DeflateRecordData(Frid(0x01000055))), kCompressed));
        EXPECT_EQ(merged.bytes, expected);
        EXPECT_EQ(merged.file->report.recordsUnchanged, 1u);
    }
}

// The fields of a record are walked for its FormIDs once: the writing patches them where the
// collecting found them, in plain and in compressed data alike.
TEST(GameReadyMerge, LocatesEachRecordsFormIdsOnce) {
    const Source a{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("GLOB", Rec("GLOB", 0x01000900, Edid("A900")) +
                                                  CompressedRec("GLOB", 0x01000901, Frid(0x01000900), 1))};
    const Source b{"B.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                Group("GLOB", Rec("GLOB", 0x01000900, Edid("B900")) +
                                                  Rec("GLOB", 0x01000902, Frid(0x01000900) + Frid(0x00000014)))};
    int walks = 0;
    const FormIdLocator counting = [&](Tag type, std::span<const std::uint8_t> data, const FormIdVisit& visit) {
        ++walks;
        FridLocator(type, data, visit);
    };
    const Merged merged = MergeSources({a, b}, {{"GLOB", {0, 1}}}, false, counting);
    ASSERT_TRUE(merged.file) << merged.Why();
    const Bytes expected =
        ExpectedHeader(
            {.count = 5, .nextObjectId = 0x904, .description = kFromAB, .masters = Masters({"Oblivion.esm"})}) +
        Group("GLOB", Rec("GLOB", 0x01000900, Edid("A900")) + CompressedRec("GLOB", 0x01000901, Frid(0x01000900), 1) +
                          Rec("GLOB", 0x01000903, Edid("B900")) +
                          Rec("GLOB", 0x01000902, Frid(0x01000903) + Frid(0x00000014)));
    EXPECT_EQ(merged.bytes, expected);
    EXPECT_EQ(walks, 4);  // the four records, each once
}

// The plan hands on every source whole once it has found its FormIDs; the writing hands on the
// bytes it has read through only once what it made of them is written, and every byte it read: a
// source of several slices written as read.
TEST(GameReadyMerge, HandsOnTheSourcesOnceReadThroughAndEachPartAgainOnceWhatWasMadeOfItIsWritten) {
    Bytes records;
    for (std::uint32_t i = 0; i < 120; ++i) records += Rec("GLOB", 0x900 + i, Subrecord("DATA", Bytes(60000, 7)));
    const Bytes header = HeaderRecord();
    const Source a{"A.esp", header + Group("GLOB", records)};
    GameReadyRequest request;
    request.sources.push_back({a.name, a.bytes, {}, std::nullopt});
    request.groups.push_back({Tag("GLOB"), {0}});
    request.output = "Output.esp";
    struct Recording : GameReadyOutput {
        std::size_t written = 0;
        std::size_t mergedHeader = 0;
        std::vector<std::pair<ByteSpan, std::size_t>> handedOn;  // with the bytes written by then
        bool Write(ByteSpan bytes, bool) override {
            if (written == 0) mergedHeader = bytes.size();
            written += bytes.size();
            return true;
        }
    } out;
    request.readThrough = [&out](ByteSpan bytes) { out.handedOn.emplace_back(bytes, out.written); };
    Expected<GameReadyMerge, MergeFailure> merge = GameReadyMerge::Plan(request, FridLocator);
    ASSERT_TRUE(merge);
    ASSERT_EQ(out.handedOn.size(), 1u);
    EXPECT_EQ(out.handedOn[0].first.data(), a.bytes.data());
    EXPECT_EQ(out.handedOn[0].first.size(), a.bytes.size());
    out.handedOn.clear();

    ASSERT_TRUE(merge->Write(out));
    ASSERT_EQ(out.written, out.mergedHeader + a.bytes.size() - header.size());
    ASSERT_GE(out.handedOn.size(), 2u) << "more than one slice";
    std::size_t covered = header.size();  // the source's bytes handed on, from the first
    for (const auto& [bytes, writtenBefore] : out.handedOn) {
        const auto begin = static_cast<std::size_t>(bytes.data() - a.bytes.data());
        const std::size_t end = begin + bytes.size();
        ASSERT_LE(end, a.bytes.size());
        EXPECT_LE(begin, covered) << "a gap left in what was read";
        // A source byte at offset x is the merged file's at x less the two headers' difference.
        EXPECT_LE(end - header.size() + out.mergedHeader, writtenBefore) << "handed on before it was written";
        covered = std::max(covered, end);
    }
    EXPECT_EQ(covered, a.bytes.size());
}

TEST(GameReadyMerge, BuildsTheHeaderFromTheSources) {
    // HEDR 0.8 in both sources; the masters' DATA as the first source naming each has it.
    const Bytes hedr08 = Subrecord("HEDR", U32(0x3F4CCCCD) + U32(1) + U32(0x800));
    const Bytes obliviionData = Subrecord("MAST", Text("Oblivion.esm")) + Subrecord("DATA", U32(0x1234) + U32(1));
    const Source a{"A.esp", Record("TES4", hedr08 + obliviionData) + Group("GLOB", Rec("GLOB", 0x00000014))};
    const Source b{"B.esp",
                   Record("TES4", hedr08 + Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x01000A00))};
    const Merged merged = MergeSources({a, b}, {{"GLOB", {0, 1}}}, /*master=*/true);
    ASSERT_TRUE(merged.file) << merged.Why();
    const Bytes expected = ExpectedHeader({.versionBits = 0x3F4CCCCD,
                                           .count = 3,
                                           .nextObjectId = 0xA01,
                                           .description = kFromAB,
                                           .masters = obliviionData,
                                           .master = true}) +
                           Group("GLOB", Rec("GLOB", 0x00000014) + Rec("GLOB", 0x01000A00));
    EXPECT_EQ(merged.bytes, expected);

    // A source of version 1.0 makes the merged file 1.0; a file with no own record starts its
    // object IDs at the first one a plugin may use.
    const Source c{"C.esp", HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x00000020))};
    const Merged withC = MergeSources({a, c}, {{"GLOB", {0, 1}}});
    ASSERT_TRUE(withC.file) << withC.Why();
    const Bytes header = ExpectedHeader({.count = 3,
                                         .nextObjectId = 0x800,
                                         .description = "Merged by Torvex from: A.esp, C.esp",
                                         .masters = obliviionData});
    EXPECT_EQ(Bytes(withC.bytes.begin(), withC.bytes.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
}

struct FailureCase {
    const char* name;
    MadeWhenRun<std::vector<Source>> sources;
    MergeFailure failure;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class GameReadyFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(GameReadyFailure, WritesNothingAndSaysWhy) {
    const std::vector<Source> sources = GetParam().sources();
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < sources.size(); ++i) all.push_back(i);
    const Merged merged = MergeSources(sources, {{"GLOB", all}});
    EXPECT_FALSE(merged.file);
    EXPECT_EQ(merged.failure, GetParam().failure) << merged.Why();
}

const Bytes kSound = HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x01000900, Edid("G")));
Bytes Broken(Bytes bytes, std::size_t at, std::uint32_t value) {
    PutU32(bytes, at, value);
    return bytes;
}
Bytes ManyMasters(int count) {
    Bytes masters;
    for (int i = 0; i < count; ++i) {
        std::string name = "M";
        name += std::to_string(i);
        name += ".esm";
        masters += Masters({name});
    }
    return masters;
}
const std::size_t kGroupAt = HeaderRecord(Masters({"Oblivion.esm"})).size();
LayoutBreaks BreakAt(std::uint64_t offset, std::uint64_t size, std::uint64_t room, LayoutBreakKind kind) {
    return {WalkStep{WalkStepKind::Break, offset, size, room, kind}};
}
RecordPlace TheGlob() { return {Tag("GLOB"), 0x01000900, kGroupAt + 20}; }
// A source of a megabyte, whose structure is read apart from its neighbours', and its size.
Bytes Large() {
    return HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x01000900, Zeros(1 << 20)));
}
const std::size_t kLargeSize = kGroupAt + 20 + 20 + (1 << 20);

// clang-format off
const FailureCase kFailures[] = {
    {"MastersInTwoOrders",
     {{"A.esp", HeaderRecord(Masters({"X.esm", "Y.esm"}))}, {"B.esp", HeaderRecord(Masters({"Y.esm", "X.esm"}))}},
     {MastersOrderedTwoWays{"A.esp", "B.esp", "X.esm", "Y.esm"}, "", std::nullopt}},
    {"GroupPastTheEnd", {{"A.esp", kSound}, {"B.esp", Broken(kSound, kGroupAt + 4, 500)}},
     {BreakAt(kGroupAt, 500, kSound.size() - kGroupAt, LayoutBreakKind::GroupOverruns), "B.esp", std::nullopt}},
    {"RecordPastItsGroup", {{"A.esp", Broken(kSound, kGroupAt + 24, 100)}},
     {BreakAt(kGroupAt + 20, 100, kSound.size() - kGroupAt - 20, LayoutBreakKind::RecordOverruns), "A.esp", std::nullopt}},
    {"NotAPlugin", {{"A.esp", Bytes{'T', 'E', 'S', '3', 0, 0}}}, {NotAnOblivionFile{}, "A.esp", std::nullopt}},
    // Large sources are read side by side: the failure is the first broken one's, not a later one's.
    {"FirstOfTwoBrokenLargeSources",
     [] {
         return std::vector<Source>{{"A.esp", Large()},
                                    {"B.esp", Broken(Large(), kGroupAt + 4, kLargeSize)},
                                    {"C.esp", Bytes{'T', 'E', 'S', '3', 0, 0}}};
     },
     {BreakAt(kGroupAt, kLargeSize, kLargeSize - kGroupAt, LayoutBreakKind::GroupOverruns), "B.esp", std::nullopt}},
    {"CompressedDataBroken",
     {{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x01000900, U32(8) + U32(0xDEAD), kCompressed))}},
     {CompressedDataUnreadable{}, "A.esp", TheGlob()}},
    // The sources' records are read together: the failure is still the later source's own.
    {"CompressedDataBrokenInALaterSource",
     {{"A.esp", kSound},
      {"B.esp", HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x01000900, U32(8) + U32(0xDEAD), kCompressed))},
      {"C.esp", kSound}},
     {CompressedDataUnreadable{}, "B.esp", TheGlob()}},
    {"NamesItselfAsAMaster", {{"A.esp", HeaderRecord(Masters({"Oblivion.esm", "a.ESP"}))}},
     {NamesItselfAsMaster{"A.esp"}, "", std::nullopt}},
    {"NamesTheMergedFileAsAMaster", {{"A.esp", kSound}, {"B.esp", HeaderRecord(Masters({"output.ESP"}))}},
     {NamesMergedFileAsMaster{"B.esp", "Output.esp"}, "", std::nullopt}},
    {"TwoSourcesOfOneName", {{"A.esp", kSound}, {"a.esp", kSound}}, {TwoSourcesOneName{"A.esp", "a.esp"}, "", std::nullopt}},
    {"MastersOfEachOther",
     {{"A.esp", HeaderRecord(Masters({"B.esp"}))}, {"B.esp", HeaderRecord(Masters({"A.esp"}))}},
     {SourcesNeedEachOther{{"A.esp", "B.esp"}}, "", std::nullopt}},
    {"MoreMastersThanTheGameLoads", {{"A.esp", HeaderRecord(ManyMasters(200))}, {"B.esp", HeaderRecord(ManyMasters(255))}},
     {TooManyMasters{255, false}, "", std::nullopt}},
    // 4 GB declared, with 4 MB after it: as much as a stream could inflate to from there.
    {"CompressedDataDeclaresTooMuch",
     [] {
         return std::vector<Source>{{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) +
                                                  Group("GLOB", Rec("GLOB", 0x01000900, U32(0xFFFFFFF0) + Zeros(std::size_t{4} << 20), kCompressed))}};
     },
     {CompressedDataOversized{0xFFFFFFF0}, "A.esp", TheGlob()}},
    {"GroupOfNoBytes", {{"A.esp", Broken(kSound, kGroupAt + 4, 0)}},
     {BreakAt(kGroupAt, 0, kSound.size() - kGroupAt, LayoutBreakKind::GroupTooSmall), "A.esp", std::nullopt}},
    // A group of its header alone, and the records that belonged in it after it.
    {"RecordsAfterABareGroup",
     {{"A.esp", HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", {}) + Rec("GLOB", 0x01000900, Edid("G")) +
                    Rec("GLOB", 0x01000901, Edid("H"))}},
     {RecordOutsideGroup{kGroupAt + 20, Tag("GLOB")}, "A.esp", std::nullopt}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, GameReadyFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
