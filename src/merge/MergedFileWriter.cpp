#include "merge/MergedFileWriter.h"

#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "format/Headers.h"
#include "format/Layout.h"
#include "format/Tag.h"
#include "merge/GameReadyMergeToFile.h"
#include "merge/MergeHeaderTemplate.h"
#include "merge/OutputName.h"
#include "merge/SourceBytesOutput.h"
#include "messages/ErrorText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {
IObj* ObjectOf(const TTreeNode* node) { return static_cast<IObj*>(node->Data()); }

// The bytes an object stands for in a file: its header and Size bytes after it.
std::uint64_t BytesOf(const IObj& object) { return std::uint64_t{object.Size} + RecordHeaderSize; }

// Calls visit for every node below node in depth-first order (each node, then its children): the
// record entries of a group entry and anything a drop put below them. Every one that carries an
// object belongs to the group. Children are taken by index, so that the nodes of a large group are
// fetched from memory side by side rather than one after the other.
template <class Visit>
void ForEachNodeBelow(const TTreeNode* node, Visit& visit) {
    const int count = node->Count();
    for (int i = 0; i < count; ++i) {
        TTreeNode* child = node->Item(i);
        visit(child);
        if (child->HasChildren()) ForEachNodeBelow(child, visit);
    }
}

void FillGroupHeader(IObj& header, const std::string& entryText, std::uint32_t groupSize) {
    std::memset(header.Type, 0, sizeof header.Type);
    std::memcpy(header.Type, entryText.data(), std::min(entryText.size(), sizeof header.Type));
    RawBytes bytes = MakeRawBytes(GroupHeaderSize);
    WriteGroupHeader(bytes.get(), {.size = groupSize, .label = Tag::Of(header.Type).Value(), .type = TopLevelGroupType});
    header.Raw = std::move(bytes);
    header.Size = 0;  // so that Size + 20 bytes of Raw are the group header alone
}

// The bytes of one object, as the second pass writes them.
ByteSpan BlockOf(const IObj& object) { return {object.Raw.get(), static_cast<std::size_t>(BytesOf(object))}; }

// First pass: sizes every group entry that has record entries, attaches its group-header object,
// and lists the blocks to write in file order: each group header, then the objects below it. A
// group whose size does not fit its 32-bit field cannot be written truthfully.
bool AttachGroupHeaders(TForm1& form, std::vector<ByteSpan>& blocks, std::string& error) {
    for (form.GroupNode = form.TreeView2->Items()->GetFirstNode(); form.GroupNode != nullptr;
         form.GroupNode = form.GroupNode->GetNextSibling()) {
        if (!form.GroupNode->HasChildren()) continue;
        const std::size_t headerBlock = blocks.size();
        blocks.push_back({});
        std::uint64_t groupSize = GroupHeaderSize;
        auto count = [&](TTreeNode* node) {
            form.RecordNode = node;
            form.ChildObj = ObjectOf(node);
            if (form.ChildObj == nullptr) return;
            blocks.push_back(BlockOf(*form.ChildObj));
            groupSize += blocks.back().size();
        };
        ForEachNodeBelow(form.GroupNode, count);  // docs/behaviour.md: Nodes below record entries.
        // docs/behaviour.md: A group of 4 GB or more fails the merge.
        if (groupSize > std::numeric_limits<std::uint32_t>::max()) {
            error = "the group " + form.GroupNode->Text() + " would be larger than 4 GB";
            return false;
        }
        form.CurObj = form.Records.Make();
        FillGroupHeader(*form.CurObj, form.GroupNode->Text(), static_cast<std::uint32_t>(groupSize));
        form.GroupNode->SetData(form.CurObj);
        blocks[headerBlock] = BlockOf(*form.CurObj);
    }
    return true;
}

// The files whose bytes the blocks point into, each once.
std::vector<const FileContents*> SourcesOf(const RecordStore& store, const std::vector<ByteSpan>& blocks) {
    std::vector<const FileContents*> sources;
    const FileContents* last = nullptr;
    for (const ByteSpan& block : blocks) {
        if (last != nullptr && last->Holds(block.data())) continue;
        last = store.SourceOf(block.data());
        if (last != nullptr && std::find(sources.begin(), sources.end(), last) == sources.end()) sources.push_back(last);
    }
    return sources;
}

FormOutcome Failure(const std::string& reason) { return {FormOutcomeKind::NotMerged, MergeFailedText(reason)}; }
}  // namespace

bool HasGroupsToMerge(const TForm1& form) {
    const TTreeNodes& list = *form.TreeView2->Items();
    for (int i = 0; i < list.TopCount(); ++i) {
        if (list.TopItem(i)->HasChildren()) return true;
    }
    return false;
}

FormOutcome MergeToFile(TForm1& form, const std::string& target, bool master, OutputFiles& files) {
    std::string error;
    const std::vector<std::uint8_t> header = MergeHeader(master);
    std::vector<ByteSpan> blocks{header};
    if (!AttachGroupHeaders(form, blocks, error)) return Failure(target + ": " + error);
    // docs/behaviour.md: Changed source. Looked at before anything is written, and again once
    // every byte is read.
    const std::vector<const FileContents*> sources = SourcesOf(form.Records, blocks);
    if (std::optional<FormOutcome> changed = ChangedSourceAmong(sources)) return *changed;
    // Second pass: the list keeps the writing to the record bytes alone, the nodes and objects
    // were fetched once, in the first pass.
    ReplacingFileWriter out(files, target);
    if (std::optional<FormOutcome> failed = CompleteFromSources(out, blocks, sources)) return *failed;
    if (!out.Commit()) return Failure(ErrorText(out.Failure()));  // docs/behaviour.md: A failed merge says why.
    return {FormOutcomeKind::Merged, std::string(StatusMergeComplete)};
}

void TForm1::Button1Click(TObject*) {
    GameReadyResult.reset();  // behaviour.md "Game-ready merge": kept only for the merge that made it
    LastOutcome = {};
    const bool master = FT_MasterButton->Checked();
    // A merge list without records would give a file of the header record alone: nobody wants
    // that, so nothing is asked and nothing is written.
    // docs/behaviour.md: Nothing to merge.
    if (!HasGroupsToMerge(*this)) {
        ShowOutcome({FormOutcomeKind::NothingToMerge, std::string(StatusNothingToMerge)});
        return;
    }
    SaveDialog1->Filter = master ? "*.esm" : "*.esp";
    if (!SaveDialog1->Execute() || SaveDialog1->Files.empty()) return;
    // docs/behaviour.md: A name that names no file writes nothing.
    if (!NamesAFile(SaveDialog1->Files.front())) {
        ShowOutcome({FormOutcomeKind::NotMerged, NamesNoFileMessage(SaveDialog1->Files.front())});
        return;
    }
    // The extension is appended whatever the chosen name ends with.
    const std::string target = SaveDialog1->Files.front() + (master ? ".esm" : ".esp");
    OutputFiles systemFiles;
    // behaviour.md "Game-ready merge": asked for by the check box; unchecked, the described merge.
    if (GameReadyBox->Checked()) {
        ShowOutcome(GameReadyMergeToFile(*this, target, master, systemFiles));
        ShowMergeReport(target, MergeMapWanted);
        return;
    }
    ShowOutcome(MergeToFile(*this, target, master, systemFiles));
}
