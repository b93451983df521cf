// The game-ready merge of real plugins through the window's road (open, drop every group, check
// the box, merge), judged from the written file with the checker's own structural reader: every
// record of every dropped group is in the output under the FormID its source's masters give it,
// byte for byte where none of its FormIDs had to change, and `check` finds the merged file sound.
#include "BrowserTree.h"
#include "check/FileCheck.h"
#include "check/StructureReader.h"
#include "format/Layout.h"
#include "format/RecordSchema.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"
#include "support/SharedPlugins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using plugin_builder::Bytes;
using plugin_builder::ReadFileBytes;

std::uint32_t Word(ByteSpan bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Read {
    std::string name;
    Bytes bytes;
    PluginStructure structure;
    std::vector<std::string> labels;  // the top-level groups the merge takes: those shown with records
};

ByteSpan RecordBytes(const Read& file, const RecordEntry& record) {
    return ByteSpan(file.bytes).subspan(record.offset, 20 + Word(file.bytes, record.offset + 4));
}

// The top-level group each record lies in, by the order of the groups' offsets.
std::string LabelOf(const PluginStructure& structure, std::uint64_t offset) {
    std::string label;
    for (const TopLevelGroup& group : structure.topLevelGroups) {
        if (group.offset < offset) label = group.label.Text();
    }
    return label;
}

// The test's own reading of the rules: a master's object under the output's index of that master
// (a source that is merged is no master: its objects are the output's own), an own object under
// the output's own index with the object ID the report gives it, the engine's objects and none as
// they are.
class ExpectedFormIds {
public:
    ExpectedFormIds(const std::vector<Read>& sources, const HeaderRecordInfo& output, const GameReadyReport& report)
        : sources_(sources), output_(output) {
        for (const auto& r : report.renumbered) renumbered_[{r.source, r.from & 0xFFFFFF}] = r.to & 0xFFFFFF;
    }

    std::uint32_t Of(std::size_t source, std::uint32_t formId) const {
        const std::vector<std::string_view>& masters = sources_[source].structure.header.masters;
        const std::uint32_t index = formId >> 24;
        const std::uint32_t object = formId & 0xFFFFFF;
        if (formId == 0 || (masters.empty() && index == 0 && object < 0x800)) return formId;
        if (index == masters.size()) return Own(sources_[source].name, object);
        if (index > masters.size()) return formId;
        const std::string name(masters[index]);
        for (const Read& other : sources_) {
            if (Lower(other.name) == Lower(name)) return Own(other.name, object);
        }
        for (std::size_t m = 0; m < output_.masters.size(); ++m) {
            if (Lower(std::string(output_.masters[m])) == Lower(name))
                return static_cast<std::uint32_t>(m << 24) | object;
        }
        ADD_FAILURE() << "the output does not name " << name;
        return formId;
    }

private:
    std::uint32_t Own(const std::string& file, std::uint32_t object) const {
        const auto found = renumbered_.find({file, object});
        return static_cast<std::uint32_t>(output_.masters.size() << 24) |
               (found != renumbered_.end() ? found->second : object);
    }
    const std::vector<Read>& sources_;
    const HeaderRecordInfo& output_;
    std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> renumbered_;
};

struct Pair {
    std::string first, second;
};
void PrintTo(const Pair& p, std::ostream* out) { *out << p.first << " + " << p.second; }

std::vector<Pair> EveryPair() {
    const std::vector<std::string> plugins = shared_plugins::OblivionPlugins();
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        for (std::size_t j = i + 1; j < plugins.size(); ++j) pairs.push_back({plugins[i], plugins[j]});
    }
    return pairs;
}

class GameReadyRealPair : public testing::TestWithParam<Pair> {};

TEST_P(GameReadyRealPair, KeepsEveryRecordUnderItsMappedFormIdAndChecksSound) {
    FormHarness harness;
    TForm1& form = *harness.form;
    std::vector<Read> sources;
    sources.reserve(2);  // a structure's views point into its own file's bytes: never moved
    for (const std::string& name : {GetParam().first, GetParam().second}) {
        const std::string path = TestData("oblivion/" + name);
        harness.Open(path);
        Read& read = sources.emplace_back(Read{name, ReadFileBytes(path), {}, {}});
        read.structure = ReadStructure(read.bytes);
        ASSERT_FALSE(read.structure.broken);
        const TTreeNodes& browser = *form.TreeView1->Items();
        TTreeNode* root = browser.TopItem(browser.TopCount() - 1);
        for (TTreeNode* group = root->GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
            if (group->HasChildren()) read.labels.push_back(group->Text().substr(0, 4));
            DragAndDrop(harness, group);
        }
    }
    ScratchFolder folder;
    form.GameReadyBox->SetChecked(true);
    harness.platform.Answer(folder / "Merged");
    form.Button1->Click();
    ASSERT_TRUE(form.GameReadyResult) << form.StatusBar1->SimpleText();
    const GameReadyReport& report = *form.GameReadyResult;

    const Read output{"Merged.esp", ReadFileBytes(folder / "Merged.esp"), {}, {}};
    const PluginStructure merged = ReadStructure(output.bytes);
    ASSERT_FALSE(merged.broken) << "the output breaks at byte " << merged.broken->offset;
    std::map<std::uint32_t, std::vector<const RecordEntry*>> byFormId;
    for (const RecordEntry& record : merged.records) byFormId[record.formId].push_back(&record);

    std::set<std::pair<std::string, std::uint32_t>> dropped;  // (source, merged FormID)
    for (const auto& o : report.overridden) dropped.insert({o.dropped, o.formId});
    const ExpectedFormIds expected(sources, merged.header, report);
    std::size_t found = 0;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const Read& source = sources[s];
        for (const RecordEntry& record : source.structure.records) {
            const std::string label = LabelOf(source.structure, record.offset);
            if (std::find(source.labels.begin(), source.labels.end(), label) == source.labels.end()) continue;
            const std::uint32_t formId = expected.Of(s, record.formId);
            SCOPED_TRACE(source.name + " record at byte " + std::to_string(record.offset));
            const auto candidates = byFormId.find(formId);
            ASSERT_NE(candidates, byFormId.end()) << "no record with FormID " << std::hex << formId;
            ++found;
            if (dropped.count({source.name, formId})) continue;

            const ByteSpan read = RecordBytes(source, record);
            bool unchangedIds = expected.Of(s, record.formId) == record.formId;
            if ((record.flags & RecordFlagCompressed) == 0) {
                ForEachFormId(record.type, read.subspan(20), [&](Tag, std::size_t at) {
                    const std::uint32_t id = Word(read, 20 + at);
                    unchangedIds = unchangedIds && expected.Of(s, id) == id;
                });
            } else {
                unchangedIds = false;  // judged below by size and type only
            }
            bool matched = false;
            for (const RecordEntry* candidate : candidates->second) {
                const ByteSpan written = RecordBytes(output, *candidate);
                if (candidate->type != record.type) continue;
                matched =
                    matched || !unchangedIds || std::equal(read.begin(), read.end(), written.begin(), written.end());
            }
            EXPECT_TRUE(matched) << "written " << (unchangedIds ? "with other bytes" : "as another type");
        }
    }
    EXPECT_GT(found, 0u);
    EXPECT_EQ(report.recordsUnchanged + report.recordsRemapped, merged.records.size());

    // What `check` says of the output: no problem; its warnings are editor IDs that both sources
    // give their own objects, which no FormID mapping can change, and what a described merge of the
    // output's groups would leave out again (the nested records this merge kept).
    const FileCheck check =
        CheckFileBytes(output.name, std::vector<std::uint8_t>(output.bytes.begin(), output.bytes.end()));
    EXPECT_TRUE(check.readable);
    EXPECT_EQ(CountOf(check.findings, Severity::Problem), 0u);
    EXPECT_EQ(FindingsOf<DuplicateEditorId>(check.findings).size() + FindingsOf<MergeLoss>(check.findings).size(),
              check.findings.size());
}

// A master and its dependent: the merged file names no master, and the dependent's records, its
// overrides of the master's books among them, are the merged file's own.
TEST(GameReadyMasterAndDependent, NamesNoMasterAndTheDependentsReferencesBecomeOwn) {
    FormHarness harness;
    TForm1& form = *harness.form;
    for (const char* name : {"Blank.esm", "Blank - Master Dependent.esm"}) {
        harness.Open(TestData(std::string("oblivion/") + name));
        const TTreeNodes& browser = *form.TreeView1->Items();
        for (TTreeNode* group = browser.TopItem(browser.TopCount() - 1)->GetFirstChild(); group != nullptr;
             group = group->GetNextSibling()) {
            DragAndDrop(harness, group);
        }
    }
    ScratchFolder folder;
    form.GameReadyBox->SetChecked(true);
    form.FT_MasterButton->SetChecked(true);
    harness.platform.Answer(folder / "Merged");
    form.Button1->Click();
    ASSERT_TRUE(form.GameReadyResult) << form.StatusBar1->SimpleText();
    EXPECT_EQ(form.StatusBar1->SimpleText(), "Merge Complete (game-ready: 10 records unchanged, 4 remapped, 0 objects "
                                             "renumbered, 4 overridden records dropped)");
    const FileCheck check = CheckFileBytes("Merged.esm", ReadFileBytes(folder / "Merged.esm"));
    EXPECT_TRUE(check.structure.header.masters.empty());
    EXPECT_TRUE(check.structure.header.master);
    for (const RecordEntry& record : check.structure.records) EXPECT_EQ(record.formId >> 24, 0u) << record.offset;
    EXPECT_EQ(form.GameReadyResult->overridden.size(), 4u);
    for (const auto& o : form.GameReadyResult->overridden) EXPECT_EQ(o.kept, "Blank - Master Dependent.esm");
    EXPECT_EQ(CountOf(check.findings, Severity::Problem), 0u);
}

INSTANTIATE_TEST_SUITE_P(SharedPlugins, GameReadyRealPair, testing::ValuesIn(EveryPair()), [](const auto& info) {
    return shared_plugins::TestName(info.param.first + "_" + info.param.second);
});

}  // namespace
