// Damaged archives, one field broken at a time in a well-formed one: each is a problem at the
// byte where the damage lies, never a read past the bytes or an allocation of what a size claims.
#include "archive/BsaArchive.h"
#include "format/LittleEndian.h"
#include "support/BsaBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace bsa_builder;

namespace {

// Folder 1 holds a plain file and a compressed one (toggled); folder 2 one plain file.
BuiltBsa WellFormed() {
    // Long and uniform, so it compresses well. Its length of 3000 turns up again in the message
    // expected of a broken stream.
    std::vector<std::uint8_t> big(3000, 'z');
    return BuildBsa({{"sound\\voice", "a.mp3", Contents("first file")},
                     {"sound\\voice", "b.lip", big, true},
                     {"meshes", "c.nif", Contents("third")}},
                    false);
}

// Overwrites four bytes in place, low byte first. There is no bounds check: at + 4 must not exceed
// the size of bytes.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    StoreUInt32LE(bytes.data() + at, value);
}

// One way to break the well-formed archive, and the problem expected from it. The edits touch only
// bytes, never the positions the writer noted beside them, so those still tell where each field
// lies after the damage.
struct Damage {
    const char* name;
    std::function<void(BuiltBsa&)> breakIt;
    // A function because most positions are known only once an archive is built; header fields
    // have fixed ones. It names the byte the reader reports, which need not be the one changed: a
    // wrong data offset at + 12 of a file record is reported at the size field, + 8.
    std::function<std::size_t(const BuiltBsa&)> offset;  // where the problem is said to be
    // Numbers in it follow from the edit. A size of 0x3FFFFFFF appears as 1073741823, and a count
    // of 20 is what is left of the header after resize(20).
    const char* says;                                     // a part of the message
    // Set for damage to the compressed file that the directory cannot show. Byte 6 of its data
    // lies beyond the four that hold the unpacked size, so flipping it hits the stream itself; a
    // stored size of 3 cannot even hold those four, and 0x40000000 beside it keeps the toggle bit
    // set.
    bool inContents = false;  // the directory reads; the contents of the second file do not
};

std::size_t At(std::size_t offset) { return offset; }

// The name offsets can be counted out. A folder name is a length byte, the text and a NUL:
// "sound\voice" has 11 letters, so its NUL is at + 12. The file names a.mp3, b.lip and c.nif take
// 6 bytes each with their NULs, 18 in all, so the last begins 6 before the data. A NUL written at
// + 2 splits the first into "a." and "p3"; the third name read is then b.lip, ending at 12, and 6
// bytes are left over.
const Damage kDamages[] = {
    {"HeaderCutShort", [](BuiltBsa& b) { b.bytes.resize(20); }, [](const BuiltBsa&) { return At(0); },
     "cut short: 20 of its 36"},
    {"NoMagic", [](BuiltBsa& b) { b.bytes[0] = 'X'; }, [](const BuiltBsa&) { return At(0); }, "BSA\\0"},
    {"OtherVersion", [](BuiltBsa& b) { Put(b.bytes, 4, 104); }, [](const BuiltBsa&) { return At(4); },
     "version 104"},
    {"FolderRecordsElsewhere", [](BuiltBsa& b) { Put(b.bytes, 8, 40); }, [](const BuiltBsa&) { return At(8); },
     "byte 40"},
    {"BigEndian", [](BuiltBsa& b) { b.bytes[12] |= 0x40; }, [](const BuiltBsa&) { return At(12); }, "Xbox 360"},
    {"NoFolderNames", [](BuiltBsa& b) { b.bytes[12] &= ~0x1; }, [](const BuiltBsa&) { return At(12); },
     "no folder names"},
    {"NoFileNames", [](BuiltBsa& b) { b.bytes[12] &= ~0x2; }, [](const BuiltBsa&) { return At(12); },
     "no file names"},
    {"FolderCountHuge", [](BuiltBsa& b) { Put(b.bytes, 16, 0xFFFFFFFF); }, [](const BuiltBsa&) { return At(16); },
     "more than the archive's"},
    {"FileCountHuge", [](BuiltBsa& b) { Put(b.bytes, 20, 0x7FFFFFFF); },
     [](const BuiltBsa&) { return At(16); }, "more than the archive's"},
    {"FolderNamesShorterThanTheirNuls", [](BuiltBsa& b) { Put(b.bytes, 24, 1); },
     [](const BuiltBsa&) { return At(24); }, "fewer than the 2 folders need"},
    {"FileNamesShorterThanTheirNuls", [](BuiltBsa& b) { Put(b.bytes, 28, 2); },
     [](const BuiltBsa&) { return At(28); }, "fewer than the 3 files need"},
    {"FileNamesLengthWrong", [](BuiltBsa& b) { Put(b.bytes, 28, MakeUInt32LE(b.bytes.data() + 28) + 1); },
     [](const BuiltBsa& b) { return b.folderRecords[0] + 12; }, "is said to begin at"},
    {"FolderPointsElsewhere", [](BuiltBsa& b) { Put(b.bytes, b.folderRecords[1] + 12, 7); },
     [](const BuiltBsa& b) { return b.folderRecords[1] + 12; }, "folder 2 of 2 is said to begin at 7"},
    {"FolderNameWithoutNul", [](BuiltBsa& b) { b.bytes[b.folderNames[0] + 12] = 'x'; },
     [](const BuiltBsa& b) { return b.folderNames[0]; }, "does not end with a NUL"},
    {"FolderNameOfLengthZero", [](BuiltBsa& b) { b.bytes[b.folderNames[1]] = 0; },
     [](const BuiltBsa& b) { return b.folderNames[1]; }, "does not end with a NUL"},
    {"FolderNamePastTheDirectory", [](BuiltBsa& b) { b.bytes[b.folderNames[1]] = 255; },
     [](const BuiltBsa& b) { return b.folderNames[1]; }, "runs past the directory"},
    {"FolderHoldsMoreFiles", [](BuiltBsa& b) { Put(b.bytes, b.folderRecords[1] + 8, 2); },
     [](const BuiltBsa& b) { return b.fileNames; }, "holds 2 files, more than the archive's 3"},
    {"FolderHoldsFewerFiles", [](BuiltBsa& b) { Put(b.bytes, b.folderRecords[1] + 8, 0); },
     [](const BuiltBsa& b) { return b.fileNames - 16; }, "the folders hold 2 files"},
    {"DataPastTheEnd", [](BuiltBsa& b) { Put(b.bytes, b.fileRecords[2] + 12, 0xFFFFFFF0); },
     [](const BuiltBsa& b) { return b.fileRecords[2] + 8; }, "runs past the archive's end"},
    {"SizePastTheEnd", [](BuiltBsa& b) { Put(b.bytes, b.fileRecords[0] + 8, 0x3FFFFFFF); },
     [](const BuiltBsa& b) { return b.fileRecords[0] + 8; }, "data of file 1 (1073741823 bytes"},
    {"ArchiveCutInItsData", [](BuiltBsa& b) { b.bytes.resize(b.fileData[2] + 1); },
     [](const BuiltBsa& b) { return b.fileRecords[2] + 8; }, "runs past the archive's end"},
    {"FileNamesEndEarly", [](BuiltBsa& b) { b.bytes[b.fileData[0] - 1] = 'x'; },
     [](const BuiltBsa& b) { return b.fileData[0] - 6; }, "end before the name of file 3"},
    {"BytesAfterTheLastName", [](BuiltBsa& b) { b.bytes[b.fileNames + 2] = 0; },
     [](const BuiltBsa& b) { return b.fileNames + 12; }, "6 bytes are left after the last file name"},
    {"CompressedStreamBroken", [](BuiltBsa& b) { b.bytes[b.fileData[1] + 6] ^= 0xFF; },
     [](const BuiltBsa& b) { return b.fileData[1]; }, "does not inflate to the 3000 bytes", true},
    {"CompressedSizeLies", [](BuiltBsa& b) { Put(b.bytes, b.fileData[1], 0xFFFFFFFF); },
     [](const BuiltBsa& b) { return b.fileData[1]; }, "does not inflate to the 4294967295 bytes", true},
    {"CompressedTooShortForItsSize", [](BuiltBsa& b) { Put(b.bytes, b.fileRecords[1] + 8, 0x40000000 | 3); },
     [](const BuiltBsa& b) { return b.fileData[1]; }, "too short to hold its size", true},
};

// Holds no state; each case builds an archive of its own and breaks that one.
class BsaDamage : public testing::TestWithParam<Damage> {};

TEST_P(BsaDamage, IsAProblemAtItsByte) {
    const Damage& damage = GetParam();
    BuiltBsa built = WellFormed();
    damage.breakIt(built);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    // Damage inside a file's data must leave the directory readable, so the failure is expected
    // one step later. Either way problem is filled by the call that failed last.
    if (damage.inContents) {
        ASSERT_TRUE(archive) << problem.message;
        // The second file is b.lip, the only compressed one, since the archive's default is plain
        // and its toggle bit is set.
        const BsaFile& file = archive->files[1];
        EXPECT_FALSE(BsaFileContents(file, BsaStoredBytes(built.bytes, file), problem));
    } else {
        ASSERT_FALSE(archive);
    }
    // Computed from the damaged archive, whose noted positions are still those of the intact one.
    EXPECT_EQ(problem.offset, damage.offset(built)) << problem.message;
    EXPECT_NE(problem.message.find(damage.says), std::string::npos) << problem.message;
}

INSTANTIATE_TEST_SUITE_P(Cases, BsaDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// The baseline for the cases above: as the untouched archive reads whole, a problem there comes
// from the edit and not from the archive it was made to.
TEST(BsaDamage, TheWellFormedArchiveReadsWhole) {
    const BuiltBsa built = WellFormed();
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(built.bytes, problem);
    ASSERT_TRUE(archive) << problem.message;
    for (const BsaFile& file : archive->files)
        EXPECT_TRUE(BsaFileContents(file, BsaStoredBytes(built.bytes, file), problem)) << problem.message;
}

// Every prefix of an archive is damaged somewhere, and says so within the bytes it has.
TEST(BsaDamage, EveryCutIsAProblemWithinTheBytesLeft) {
    const BuiltBsa built = WellFormed();
    // Stops before the full size, which is the one length that reads without a problem.
    for (std::size_t size = 0; size < built.bytes.size(); ++size) {
        // Iterator arithmetic takes a signed distance, hence the cast.
        const std::vector<std::uint8_t> cut(built.bytes.begin(), built.bytes.begin() + static_cast<long>(size));
        BsaProblem problem;
        // The directory read alone has to refuse each cut. Even with one byte gone, which costs
        // only the end of the last file's data, that file's recorded extent runs past the end.
        EXPECT_FALSE(ReadBsa(cut, problem)) << size;
        // An offset equal to size is allowed: it is the place of the first missing byte. For an
        // empty input only 0 passes.
        EXPECT_LE(problem.offset, size);
    }
}

}  // namespace
