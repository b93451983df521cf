// The merged file: its bytes, its name, and what a failed write leaves behind.
#include "BrowserTree.h"
#include "merge/MergeHeaderTemplate.h"
#include "merge/MergedFileWriter.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "messages/ErrorText.h"
#include "platform/SystemFile.h"

namespace {
namespace fs = std::filesystem;
using plugin_builder::Bytes;
using plugin_builder::ReadFileBytes;

// Fills the browser tree with small records, drags groups onto the merge list, merges, and
// compares the file on disk byte for byte with one joined from MergeHeader, group headers and the
// records' own bytes. The tests of the "Merge" button go through the fixture's Merge, while the
// fault cases call MergeToFile directly, so that FaultyFiles can take the place of the real file
// operations. A header takes 20 bytes, for a record as for a group, and a group's size counts its
// own header too. Tests of failure check both the status text and what is left in the folder.
Bytes Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A top-level group header as the file layout has it, with the writer's stamp.
std::vector<std::uint8_t> GroupHeader(std::uint32_t size, const char (&label)[5]) {
    // The size goes in lowest byte first: 43 gives 2B 00 00 00. A label is a literal of four
    // letters and its closing zero, and only the letters are copied, which keeps the header at 20
    // bytes.
    std::vector<std::uint8_t> bytes = {'G', 'R', 'U', 'P'};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    bytes.insert(bytes.end(), label, label + 4);
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0x1E, 0x27, 0x00, 0x00});
    return bytes;
}

// Whether status reports reason for the file beside target: TARGET.XXXXXXXX.torvex-part.
bool NamesTemporaryFile(const std::string& status, const std::string& target, const std::string& reason) {
    // The eight digits differ from run to run, so the text is compared around them. The length is
    // checked first: with it, the start and the end cannot overlap and the eight characters
    // between them are there to be cut out.
    const std::string before = "Merge failed: " + target + ".";
    const std::string after = ".torvex-part: " + reason;
    if (status.size() != before.size() + 8 + after.size()) return false;
    if (!status.starts_with(before) || !status.ends_with(after)) return false;
    const std::string digits = status.substr(before.size(), 8);
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class MergedFileWriterTest : public ::testing::Test {
protected:
    // Presses "Merge" with the file type chosen and the save dialog answered (nullopt: cancelled).
    std::string Merge(bool master, std::optional<std::string> answer) {
        (master ? form.FT_MasterButton : form.FT_PluginButton)->SetChecked(true);
        // The answer has to be waiting before the click, because the dialog is asked for and
        // answered while Click runs.
        harness.platform.Answer(std::move(answer));
        form.Button1->Click();
        return form.StatusBar1->SimpleText();
    }
    TTreeNode* Browser(const std::string& path) { return NodeAt(*form.TreeView1->Items(), path); }
    TTreeNode* MergeEntry(const std::string& path) { return NodeAt(*form.TreeView2->Items(), path); }
    void Drop(const std::string& path) { DragAndDrop(harness, Browser(path)); }
    // Takes the expected bytes from the record in the browser tree, not from the merge entry or
    // the file, so a comparison shows that the merge wrote the record unchanged.
    Bytes BytesOf(const std::string& browserPath) {
        const std::vector<std::uint8_t> bytes = FileBytesOf(*ObjectOf(Browser(browserPath)));
        return Bytes(bytes.begin(), bytes.end());
    }

    // The order of these members matters: form refers into harness, tree works on form, and file
    // is made by tree, so each needs the ones above it to be initialised already.
    FormHarness harness;
    TForm1& form = *harness.form;
    BrowserTree tree{form};
    TTreeNode* file = tree.File("one.esp");
    ScratchFolder folder;
};

// One choice of file type: typed is the name given in the dialog, written the name expected on
// disk, filter what the dialog must have been offered. The extension is added even to a name that
// has it, so "Test.esp" becomes "Test.esp.esp".
struct FileTypeCase {
    const char* name;
    bool master;
    const char* typed;
    const char* written;
    const char* filter;
};
const FileTypeCase FileTypeCases[] = {
    {"Master", true, "Test", "Test.esm", "*.esm"},
    {"Plugin", false, "Test", "Test.esp", "*.esp"},
    {"ExtensionAppendedAgain", false, "Test.esp", "Test.esp.esp", "*.esp"},
};
// GoogleTest finds this overload through the type's namespace and prints the case by its name in
// its messages, instead of dumping the bytes of the struct.
void PrintTo(const FileTypeCase& fileType, std::ostream* out) { *out << fileType.name; }

class MergedFileTypeCase : public MergedFileWriterTest, public ::testing::WithParamInterface<FileTypeCase> {};

TEST_P(MergedFileTypeCase, NamesAndMarksTheFile) {
    const FileTypeCase& type = GetParam();
    tree.Record(tree.Group(file, "ACTI"), "ActA", 3);
    Drop("one.esp/ACTI-Group");
    EXPECT_EQ(Merge(type.master, folder / type.typed), "Merge Complete");

    EXPECT_EQ(folder.Names(), std::vector<std::string>{type.written}) << "no temporary file is left";
    const Bytes written = ReadFileBytes(folder / type.written);
    // The group's 43 bytes are 20 for its own header, 20 for the record's header and 3 of record
    // data.
    EXPECT_EQ(written, Join({MergeHeader(type.master), GroupHeader(43, "ACTI"), BytesOf("one.esp/ACTI-Group/ActA")}));
    ASSERT_EQ(harness.platform.Asked().size(), 1u);
    const auto& asked = harness.platform.Asked()[0];
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Filter, type.filter);
    // The joined text is empty only if all three are, so this one check says that the dialog got
    // no default extension, title or starting folder.
    EXPECT_EQ(asked.DefaultExt + asked.Title + asked.InitialDir, "");
}

INSTANTIATE_TEST_SUITE_P(FileTypes, MergedFileTypeCase, ::testing::ValuesIn(FileTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergedFileWriterTest, WritesEachGroupHeaderThenItsRecords) {
    TTreeNode* acti = tree.Group(file, "ACTI");
    // Records and groups are added and dropped in reverse order on purpose: the expected file has
    // ACTI before BOOK and First before Second, so the order has to come from the sorted merge
    // list and not from the drops.
    tree.Record(acti, "Second", 50);
    tree.Record(acti, "First", 100);
    tree.Record(tree.Group(file, "BOOK"), "Book", 0);
    Drop("one.esp/BOOK-Group");
    Drop("one.esp/ACTI-Group");
    ASSERT_EQ(Merge(false, folder / "Test"), "Merge Complete");

    // Written out by hand as a check on GroupHeader as well. First takes 20 + 100 bytes and Second
    // 20 + 50, so with the group's own 20 the size is 210, which is 0xD2.
    const std::vector<std::uint8_t> acti210 = {'G', 'R', 'U', 'P', 0xD2, 0, 0, 0, 'A', 'C', 'T', 'I', 0, 0, 0, 0, 0x1E, 0x27, 0, 0};
    const Bytes expected = Join({MergeHeader(false), acti210, BytesOf("one.esp/ACTI-Group/First"),
                                 BytesOf("one.esp/ACTI-Group/Second"), GroupHeader(40, "BOOK"),
                                 BytesOf("one.esp/BOOK-Group/Book")});
    EXPECT_EQ(ReadFileBytes(folder / "Test.esp"), expected);
    ASSERT_EQ(BytesOf("one.esp/ACTI-Group/First").size(), 120u);

    // The group headers stay attached to their entries, as objects of 20 bytes with Size 0.
    const IObj* header = ObjectOf(MergeEntry("ACTI-Group"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Size, 0u);
    EXPECT_EQ(std::string(header->Type, 4), "ACTI");
    EXPECT_EQ(FileBytesOf(*header), acti210);
}

TEST_F(MergedFileWriterTest, RecordDroppedTwiceIsWrittenAndCountedTwice) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    Drop("one.esp/ACTI-Group");
    Drop("one.esp/ACTI-Group");
    ASSERT_EQ(Merge(false, folder / "Test"), "Merge Complete");
    const Bytes actA = BytesOf("one.esp/ACTI-Group/ActA");
    // The second drop adds a second entry for the same record, and neither the size nor the bytes
    // are reduced to one copy: 20 + 2 * (20 + 10) = 80.
    EXPECT_EQ(ReadFileBytes(folder / "Test.esp"), Join({MergeHeader(false), GroupHeader(80, "ACTI"), actA, actA}));
}

// Entries without objects add nothing; a group of such entries is a bare header; a group entry
// without record entries writes nothing at all; a text shorter than four characters is padded.
TEST_F(MergedFileWriterTest, EntriesWithoutObjectsAreLeftOut) {
    TTreeNode* wrld = tree.Group(file, "WRLD");
    tree.Bare(wrld, "Wasteland");
    // The entry below Tamriel stays behind in the browser: the outline checked further down shows
    // Tamriel without children after the drop.
    tree.Bare(tree.Record(wrld, "Tamriel", 30), "CELL: 0,0  | H: 4");
    tree.Bare(tree.Group(file, "NPC_"), "Nobody");
    tree.Group(file, "BOOK");
    tree.Bare(tree.Bare(file, "AB"), "Short");
    for (const char* group : {"WRLD-Group", "NPC_-Group", "BOOK-Group", "AB"}) Drop(std::string("one.esp/") + group);
    ASSERT_EQ(Outline(*form.TreeView2->Items()), "AB(Short) BOOK-Group NPC_-Group(Nobody) WRLD-Group(Tamriel Wasteland)");

    ASSERT_EQ(Merge(true, folder / "Test"), "Merge Complete");
    const std::vector<std::uint8_t> padded = {'G', 'R', 'U', 'P', 20, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0, 0x1E, 0x27, 0, 0};
    // Only Tamriel adds to WRLD: 20 + 20 + 30 = 70. NPC_ has an entry but no object, hence a bare
    // header of 20, and BOOK has no entry at all, so nothing stands between AB and NPC_.
    EXPECT_EQ(ReadFileBytes(folder / "Test.esm"), Join({MergeHeader(true), padded, GroupHeader(20, "NPC_"), GroupHeader(70, "WRLD"),
                                                        BytesOf("one.esp/WRLD-Group/Tamriel")}));
    EXPECT_EQ(MergeEntry("BOOK-Group")->Data(), nullptr);
}

// A group dropped under a record entry of the same text: every object below the group entry is
// counted and written, in the order of the tree.
TEST_F(MergedFileWriterTest, NodesBelowRecordEntriesBelongToTheGroup) {
    TTreeNode* misc = tree.Group(file, "MISC");
    tree.Record(misc, "Lamp", 5);
    tree.Record(misc, "LIGH-Group", 6);
    tree.Record(tree.Group(file, "LIGH"), "Torch", 7);
    Drop("one.esp/MISC-Group");
    Drop("one.esp/LIGH-Group");
    ASSERT_EQ(Outline(*form.TreeView2->Items()), "MISC-Group(Lamp LIGH-Group(Torch))");
    ASSERT_EQ(Merge(false, folder / "Test"), "Merge Complete");
    // LIGH gets no header of its own, since its entry here is the record from MISC. The three
    // records hold 5, 6 and 7 bytes of data, 25, 26 and 27 with their headers, so the size is 98.
    EXPECT_EQ(ReadFileBytes(folder / "Test.esp"),
              Join({MergeHeader(false), GroupHeader(20 + 25 + 26 + 27, "MISC"), BytesOf("one.esp/MISC-Group/Lamp"),
                    BytesOf("one.esp/MISC-Group/LIGH-Group"), BytesOf("one.esp/LIGH-Group/Torch")}));
}

TEST_F(MergedFileWriterTest, MergingTwiceGivesIdenticalFilesAndNewHeaderObjects) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    tree.Record(tree.Group(file, "BOOK"), "Book", 4);
    Drop("one.esp/ACTI-Group");
    Drop("one.esp/BOOK-Group");
    ASSERT_EQ(Merge(false, folder / "First"), "Merge Complete");
    // Only the address is kept, to be compared after the second merge and never followed.
    const void* firstHeader = MergeEntry("ACTI-Group")->Data();
    ASSERT_EQ(Merge(false, folder / "Second"), "Merge Complete");
    EXPECT_NE(MergeEntry("ACTI-Group")->Data(), firstHeader);
    EXPECT_EQ(ReadFileBytes(folder / "First.esp"), ReadFileBytes(folder / "Second.esp"));
    ASSERT_EQ(Merge(false, folder / "First"), "Merge Complete") << "an existing file is replaced";
    EXPECT_EQ(ReadFileBytes(folder / "First.esp"), ReadFileBytes(folder / "Second.esp"));
}

// Deleting an entry frees no record: the same group dropped again writes the same bytes.
TEST_F(MergedFileWriterTest, RecordsOutliveTheirDeletedEntries) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    Drop("one.esp/ACTI-Group");
    ASSERT_EQ(Merge(false, folder / "Before"), "Merge Complete");
    form.TreeView2->SetSelected(MergeEntry("ACTI-Group"));
    Word key = VK_DELETE;
    form.TreeView2->OnKeyDown(form.TreeView2, key, 0);
    // The list must be empty before the group is dropped again, or the record would be written
    // twice and the files would differ for another reason.
    ASSERT_EQ(form.TreeView2->Items()->Count(), 0);
    Drop("one.esp/ACTI-Group");
    ASSERT_EQ(Merge(false, folder / "After"), "Merge Complete");
    EXPECT_EQ(ReadFileBytes(folder / "After.esp"), ReadFileBytes(folder / "Before.esp"));
}

TEST_F(MergedFileWriterTest, CancelledDialogChangesNothing) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    Drop("one.esp/ACTI-Group");
    const std::string status = form.StatusBar1->SimpleText();
    EXPECT_EQ(Merge(true, std::nullopt), status);
    // One question asked shows that the merge got as far as the dialog. The header objects are
    // made only after an answer, so the entry still has none.
    EXPECT_EQ(harness.platform.Asked().size(), 1u);
    EXPECT_EQ(MergeEntry("ACTI-Group")->Data(), nullptr) << "no group-header object";
    EXPECT_TRUE(folder.Names().empty());
}

// A chosen name that ends in no file's name would give a hidden ".esp": nothing is written, and
// the group entries keep what they had.
TEST_F(MergedFileWriterTest, NameThatNamesNoFileWritesNothing) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    Drop("one.esp/ACTI-Group");
    const std::string inFolder = folder / "";
    for (const std::string& name : {std::string(), inFolder, folder / ".", folder / "..", std::string(".")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Merge(false, name), "Merge failed: \"" + name + "\" names no file");
        EXPECT_EQ(MergeEntry("ACTI-Group")->Data(), nullptr) << "no group-header object";
        EXPECT_TRUE(folder.Names().empty());
    }
    // The empty name and "." are relative, so a stray ".esp" would land in the working directory,
    // where folder.Names() cannot see it.
    EXPECT_FALSE(std::filesystem::exists(".esp"));
}

// With no records in the merge list there is nothing to write: the user is told so before being
// asked for a name.
TEST_F(MergedFileWriterTest, NothingToMergeAsksNothingAndWritesNothing) {
    for (bool withEmptyGroup : {false, true}) {
        SCOPED_TRACE(withEmptyGroup ? "a group entry without records" : "an empty merge list");
        // The second pass adds a group without records to the list that was empty in the first.
        // Asked() covers both passes, so it must still be empty at the end.
        if (withEmptyGroup) Drop("one.esp/" + tree.Group(file, "BOOK")->Text());
        EXPECT_EQ(Merge(false, folder / "Test"), "Nothing to merge: drop groups with records onto the merge list first");
        EXPECT_TRUE(harness.platform.Asked().empty());
        EXPECT_TRUE(folder.Names().empty());
    }
}

TEST_F(MergedFileWriterTest, GroupTooLargeForItsSizeFieldIsNotWritten) {
    TTreeNode* acti = tree.Group(file, "ACTI");
    tree.Record(acti, "Huge", 0);
    // With two headers of 20 bytes the group would need 0xFFFFFFF0 + 40 bytes, which is past 32
    // bits and would wrap round to a size of 24.
    ObjectOf(acti->GetFirstChild())->Size = 0xFFFFFFF0u;  // never read: the sizing stops first
    Drop("one.esp/ACTI-Group");
    EXPECT_EQ(Merge(false, folder / "Test"),
              "Merge failed: " + (folder / "Test.esp") + ": the group ACTI-Group would be larger than 4 GB");
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(MergedFileWriterTest, FolderThatDoesNotExist) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    Drop("one.esp/ACTI-Group");
    const std::string target = folder / "missing/Test";
    const std::string status = Merge(false, target);
    // The file beside the target is the first to be created, so the message names that one. The
    // reason is built with ErrorText here too, which keeps the test free of the system's wording.
    EXPECT_TRUE(NamesTemporaryFile(status, target + ".esp", ErrorText(SystemError(ENOENT)))) << status;
    EXPECT_TRUE(folder.Names().empty());
}

// A folder in the way of the file: everything is written, but the file cannot take its place.
TEST_F(MergedFileWriterTest, TargetThatIsAFolder) {
    tree.Record(tree.Group(file, "ACTI"), "ActA", 10);
    Drop("one.esp/ACTI-Group");
    fs::create_directory(folder / "Test.esp");
    const std::string status = Merge(false, folder / "Test");
    // Only the start of the message is compared, because systems give different errors for
    // renaming a file over a folder. It names the target, since the failing step is the replacing.
    EXPECT_EQ(status.rfind("Merge failed: " + (folder / "Test.esp") + ": ", 0), 0u) << status;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Test.esp"});
    EXPECT_TRUE(fs::is_directory(folder / "Test.esp"));
}

// The system's own files, failing where a full disk, a broken device or a refused rename would.
class FaultyFiles : public OutputFiles {
public:
    enum Fault { DiskFull, CloseFails, ReplaceFails };
    FaultyFiles(Fault fault, std::size_t room) : fault_(fault), room_(room) {}

    // Under DiskFull, room_ counts down with each write that fits. The first that does not fit is
    // written in part and fails, and room_ is then 0, so later writes of one byte or more fail
    // too.
    Expected<void, FileError> Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) override {
        if (fault_ != DiskFull || count <= room_) {
            // The other faults start with a room of 0 and must not count down, or the unsigned
            // value would wrap round.
            room_ -= fault_ == DiskFull ? count : 0;
            return OutputFiles::Write(file, bytes, count);
        }
        (void)OutputFiles::Write(file, bytes, room_);  // what fits lands on the disk
        room_ = 0;
        return Unexpected(SystemError(ENOSPC));
    }
    Expected<void, FileError> Close(std::FILE* file) override {
        // The real file is closed even when a failure is reported. Otherwise the handle would
        // leak, and Windows could refuse to remove a file that is still open.
        Expected<void, FileError> closed = OutputFiles::Close(file);
        if (fault_ != CloseFails) return closed;
        return Unexpected(SystemError(EIO));
    }
    Expected<void, FileError> Replace(const std::string& from, const std::string& to) override {
        if (fault_ != ReplaceFails) return OutputFiles::Replace(from, to);
        return Unexpected(SystemError(EXDEV));
    }

private:
    Fault fault_;
    std::size_t room_;
};

struct FaultCase {
    const char* name;
    FaultyFiles::Fault fault;
    std::size_t room;
    int reason;
    bool namesTarget;  // the message names the target, else the file beside it
};
// The room matters to DiskFull alone. The record takes 2020 bytes, so 98 + 20 + 7 = 125 bytes run
// out before the file is complete.
const FaultCase FaultCases[] = {
    {"DiskFullAtOnce", FaultyFiles::DiskFull, 0, ENOSPC, false},
    {"DiskFullInsideARecord", FaultyFiles::DiskFull, 98 + 20 + 7, ENOSPC, false},
    {"CloseFails", FaultyFiles::CloseFails, 0, EIO, false},
    {"ReplaceFails", FaultyFiles::ReplaceFails, 0, EXDEV, true},
};
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class MergedFileFaultCase : public MergedFileWriterTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MergedFileFaultCase, LeavesNoFileAndKeepsTheOlderOne) {
    const FaultCase& fault = GetParam();
    tree.Record(tree.Group(file, "ACTI"), "ActA", 2000);
    Drop("one.esp/ACTI-Group");
    // The pass without an older file has to come first, because the second leaves its "older" file
    // in the folder.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older file of that name" : "no older file");
        const std::string target = folder / "Test.esp";
        // The stream is a temporary that closes at the end of the statement, so the older file is
        // complete and no longer open when the merge starts.
        if (older) std::ofstream(target, std::ios::binary) << "older";
        // Made anew for each pass, since a failed write uses up the room.
        FaultyFiles files(fault.fault, fault.room);
        const std::string status = MergeToFile(form, target, false, files).message;
        if (fault.namesTarget)
            EXPECT_EQ(status, "Merge failed: " + target + ": " + ErrorText(SystemError(fault.reason)));
        else
            EXPECT_TRUE(NamesTemporaryFile(status, target, ErrorText(SystemError(fault.reason)))) << status;
        if (older) {
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"Test.esp"});
            EXPECT_EQ(ReadFileBytes(target), (Bytes{'o', 'l', 'd', 'e', 'r'}));
        } else {
            EXPECT_TRUE(folder.Names().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, MergedFileFaultCase, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
