// The loader walk against the real loaders: on every shared file, and on damaged copies of the
// real plugins, its steps make the group nodes and the record objects the loaders make, with the
// same sizes, offsets and bytes.
#include "format/LoaderWalk.h"
#include "plugin/Iobject.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {
using plugin_builder::Bytes;

// What is compared of one object. size is the data size alone, while bytes also holds the 20-byte
// header before it, so bytes is 20 longer than size says.
struct SeenObject {
    std::uint32_t size = 0;
    std::int32_t offset = 0;
    Bytes bytes;
    bool operator==(const SeenObject&) const = default;
};
struct SeenGroup {
    std::string node;
    std::vector<SeenObject> objects;
    bool operator==(const SeenGroup&) const = default;
};
// Leaves out the bytes, which would bury a failure's message. Two objects that print alike but
// compare unequal therefore differ in their bytes.
void PrintTo(const SeenObject& o, std::ostream* out) { *out << "{size " << o.size << ", offset " << o.offset << "}"; }

// Filled once from the loaders and once from the walk. It has no comparison of its own, because
// ExpectAgreement goes group by group to name the one that differs.
struct Seen {
    int fileNodes = 0;
    std::vector<SeenGroup> groups;
};

// The file browser after "Open File": each group node (under a file node, or at the top when the
// header was not recognised) with the objects of the nodes below it, in the tree's order.
Seen ByTheLoaders(const std::string& path) {
    FormHarness harness;
    harness.Open(path);
    Seen seen;
    // GetNext visits the whole tree from top to bottom, going down into children, so an object
    // under a nested node still falls to the latest group node seen.
    for (const TTreeNode* node = harness.form->TreeView1->Items()->GetFirstNode(); node != nullptr;
         node = node->GetNext()) {
        const TTreeNode* parent = node->Parent();
        const bool atTop = parent == nullptr || (parent->Level() == 0 && parent->Text() == path);
        // Tested before the group case, because a file node also has no parent and so counts as
        // being at the top.
        if (node->Level() == 0 && node->Text() == path) {
            ++seen.fileNodes;
        } else if (atTop && node->Data() == nullptr && node->Text().ends_with("-Group")) {
            seen.groups.push_back({node->Text(), {}});
        } else if (const auto* object = static_cast<const IObj*>(node->Data()); object != nullptr) {
            // ADD_FAILURE records the failure and carries on. An ASSERT would not compile here, as
            // it returns no value, so the next line has to skip the object before back() is called
            // on an empty list.
            if (seen.groups.empty()) ADD_FAILURE() << "an object before any group node";
            if (seen.groups.empty()) continue;
            // Raw begins at the record's header, so the copy below takes Size plus 20 bytes.
            const std::uint8_t* raw = object->Raw.get();
            seen.groups.back().objects.push_back(
                {object->Size, object->GetOffset(), Bytes(raw, raw + object->Size + std::size_t{20})});
        }
    }
    return seen;
}

// Turns the walk's steps into the same form as the tree. The "-Group" ending is added because the
// loaders' node texts have it and a step's label does not.
Seen ByTheWalk(const Bytes& bytes) {
    Seen seen;
    LoaderWalk walk(bytes);
    while (const std::optional<LoaderStep> step = walk.Next()) {
        if (step->kind == LoaderStepKind::FileNode) ++seen.fileNodes;
        if (step->kind == LoaderStepKind::GroupStart) seen.groups.push_back({std::string(step->label) + "-Group", {}});
        // File nodes and group starts are dealt with above; steps of other kinds make no object in
        // the tree and are passed over.
        if (step->kind != LoaderStepKind::Record && step->kind != LoaderStepKind::WorldObject) continue;
        // back() needs a GroupStart step earlier in the walk. The bytes are copied so that both
        // sides hold the same type and compare by content.
        seen.groups.back().objects.push_back({step->size, step->offset, Bytes(step->bytes.begin(), step->bytes.end())});
    }
    return seen;
}

// path and bytes must be the same file: the loaders read it from disk, the walk from memory.
void ExpectAgreement(const std::string& path, const Bytes& bytes) {
    const Seen loaders = ByTheLoaders(path);
    const Seen walked = ByTheWalk(bytes);
    EXPECT_EQ(walked.fileNodes, loaders.fileNodes);
    // Must stop here on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(walked.groups.size(), loaders.groups.size());
    for (std::size_t g = 0; g < walked.groups.size(); ++g) {
        SCOPED_TRACE("group node " + std::to_string(g) + ": " + loaders.groups[g].node);
        EXPECT_EQ(walked.groups[g].node, loaders.groups[g].node);
        EXPECT_EQ(walked.groups[g].objects, loaders.groups[g].objects);
    }
}

std::vector<std::string> EverySharedFile() {
    std::vector<std::string> paths;
    for (const char* folder : {"oblivion", "foreign"}) {
        for (const auto& entry : std::filesystem::directory_iterator(TestData(folder)))
            paths.push_back(entry.path().string());
    }
    // The order of a directory listing is unspecified; sorting keeps the order of the tests the
    // same on each machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

class WalkOfASharedFile : public testing::TestWithParam<std::string> {};

TEST_P(WalkOfASharedFile, MakesTheLoadersNodesAndObjects) {
    const Bytes bytes = plugin_builder::ReadFileBytes(GetParam());
    // With no bytes the two sides could agree on having found nothing, and the test would pass
    // without testing.
    ASSERT_FALSE(bytes.empty());
    ExpectAgreement(GetParam(), bytes);
    // The comparison sees objects: a file whose loaders make none would prove nothing.
    if (GetParam().find("/oblivion/") != std::string::npos && bytes.size() > 1000) {
        const Seen walked = ByTheWalk(bytes);
        EXPECT_TRUE(std::any_of(walked.groups.begin(), walked.groups.end(),
                                [](const SeenGroup& g) { return !g.objects.empty(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(SharedFiles, WalkOfASharedFile, testing::ValuesIn(EverySharedFile()), [](const auto& info) {
    std::string name = std::filesystem::path(info.param).filename().string();
    // gtest allows only letters, digits and '_' in a test's name, so Blank.esm becomes Blank_esm.
    // It also refuses duplicates: two shared files whose names become equal this way cannot stand
    // together, even from different folders.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Built files at the walks' edges: each decides one of the loaders' conditions.
TEST(LoaderWalk, AgreesWithTheLoadersAtTheWalksEdges) {
    using namespace plugin_builder;
    const Bytes world = Record("WRLD", Edid("World"));
    const Bytes children = WorldChildren(0x3C, Cell(Edid("Inside")));
    Bytes recordPastItsGroup = HeaderRecord() + Group("BOOK", Record("BOOK", Edid("B1")) + Record("BOOK", Edid("B2")));
    // The second book is the last thing in the file, so the file's size less that record's is its
    // start, and its size field lies 4 further. 40 is more than the data it has, so it runs past
    // its group.
    PutU32(recordPastItsGroup, recordPastItsGroup.size() - Record("BOOK", Edid("B2")).size() + 4, 40);
    Bytes groupPastTheFile = HeaderRecord() + Group("MISC", Record("MISC", Edid("M1")) + Record("MISC", Edid("M2")));
    // The group's size field still counts the 3 bytes cut off, so both the group and its last
    // record end past the file.
    groupPastTheFile = Truncated(groupPastTheFile, groupPastTheFile.size() - 3);
    Bytes childrenPastTheFile = HeaderRecord() + Group("WRLD", world + children);
    childrenPastTheFile = Truncated(childrenPastTheFile, childrenPastTheFile.size() - 1);
    Bytes twoHeaders = HeaderRecord() + Group("GLOB", Record("GLOB", Edid("G1"))) + HeaderRecord() +
                       Group("GLOB", Record("GLOB", Edid("G2")));
    Bytes headerPastTheFile = HeaderRecord() + Group("GLOB", Record("GLOB", Edid("G1")));
    // Offset 4 is the header record's own data size. Set to the size of the whole file, and with
    // the 20 bytes of its header added, the record ends 20 bytes past the end.
    PutU32(headerPastTheFile, 4, static_cast<std::uint32_t>(headerPastTheFile.size()));
    Bytes childrenTooSmall = HeaderRecord() + Group("WRLD", world + children);
    // Steps over the file header, the 20-byte group header and the world to the size field of the
    // children group. Its 8 is less than the 20 bytes which that group's own header takes.
    PutU32(childrenTooSmall, HeaderRecord().size() + 20 + world.size() + 4, 8);
    Bytes groupBelowItsHeader = HeaderRecord() + Group("GLOB", Record("GLOB", Edid("G1"))) + Group("MISC", {});
    // 16 does not even cover the group's 20-byte header. The MISC group behind it shows where each
    // side goes on from there.
    PutU32(groupBelowItsHeader, HeaderRecord().size() + 4, 16);
    const Bytes files[] = {
        headerPastTheFile,
        groupBelowItsHeader,
        childrenTooSmall,
        HeaderRecord() + Group("WRLD", world + Record("STAT", Zeros(4)) + children),  // not right after its world
        HeaderRecord() + Group("WRLD", children + world),                             // before any world
        HeaderRecord() + Group("WRLD", world + world + children),                     // the second world joins it
        HeaderRecord() + Group("WRLD", world + NestedGroup(0x3C, 4, Cell({})) + children),
        recordPastItsGroup,
        groupPastTheFile,
        childrenPastTheFile,
        twoHeaders,
        Group("BOOK", Record("BOOK", Edid("NoHeader"))),
    };
    for (const Bytes& bytes : files) {
        // The distance from the array's start is the file's index, which a failure then shows.
        SCOPED_TRACE(&bytes - files);
        const TempFile file(bytes);
        ExpectAgreement(file.Path(), bytes);
    }
}

// Damage where the walks decide: words that read as tags, sizes of every kind, cut files.
TEST(LoaderWalk, AgreesWithTheLoadersOnDamagedCopies) {
    // Tags are stored with their lowest byte first: 0x50555247 lies in the file as 47 52 55 50,
    // which reads GRUP. The numbers lie around the 20-byte header size and at both ends of the
    // signed and unsigned ranges, where a size may be read as negative.
    const std::uint32_t words[] = {0x50555247 /* GRUP */,
                                   0x444C5257 /* WRLD */,
                                   0x4C4C4543 /* CELL */,
                                   0x52444548 /* HEDR */,
                                   0x34534554 /* TES4 */,
                                   0,
                                   1,
                                   3,
                                   4,
                                   16,
                                   19,
                                   20,
                                   24,
                                   0x7FFFFFFF,
                                   0x80000000,
                                   0xFFFFFFFF};
    // The seed is fixed and the standard defines the engine's output, so each run makes the same
    // damage and a failing copy can be made again by its number. One more or one fewer draw, or a
    // change in the list of names, alters the copies after it.
    std::mt19937 random(20261218);
    for (const char* name : {"OOArena.esp", "OblivionOnline.esp", "OOStartingMod.esp", "Blank.esm"}) {
        const Bytes original = plugin_builder::ReadFileBytes(TestData(std::string("oblivion/") + name));
        ASSERT_FALSE(original.empty());
        for (int copy = 0; copy < 60; ++copy) {
            Bytes damaged = original;
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < changes; ++i) {
                // About half the changes fall on a multiple of 4, as ~3 clears the two lowest bits
                // (1235 becomes 1232); the others may start at any byte.
                const std::size_t aligned = random() % 2 == 0 ? ~std::size_t{3} : ~std::size_t{0};
                // Staying below size - 4 keeps the four written bytes inside the file. The file
                // must have more than 4 bytes, or the remainder would be taken by zero.
                const std::size_t at = (random() % (damaged.size() - 4)) & aligned;
                plugin_builder::PutU32(damaged, at, words[random() % std::size(words)]);
            }
            // Copies 9, 19 and so on to 59 are also cut, after their words are changed, to a
            // random length that may be 0 and is always shorter than the original.
            if (copy % 10 == 9) damaged = plugin_builder::Truncated(damaged, random() % damaged.size());
            SCOPED_TRACE(std::string(name) + ", damaged copy " + std::to_string(copy));
            const plugin_builder::TempFile file(damaged);
            ExpectAgreement(file.Path(), damaged);
        }
    }
}

}  // namespace
