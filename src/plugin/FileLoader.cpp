// "Open File": the file loader follows the top level of the loader walk, makes the file's node
// where the walk recognises the header record, and hands every listed top-level group to its
// group loader.
#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "format/LoaderWalk.h"
#include "format/Tag.h"
#include "messages/ErrorText.h"
#include "plugin/PluginBytes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// docs/behaviour.md: Counters and progress never overflow.
std::int32_t TruncatedPercent(double percent) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (!(percent > lowest)) return std::numeric_limits<std::int32_t>::min();
    if (!(percent < highest)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(percent);
}

// docs/behaviour.md: A file changed while it loads. Takes away every node this load added: the
// top-level nodes from firstTop on (the file node, or the group nodes of a file without a
// recognised header), with everything below them.
void ForgetLoad(TForm1& form, int firstTop, std::size_t firstFileRoot) {
    TTreeNodes& browser = *form.TreeView1->Items();
    while (browser.TopCount() > firstTop) browser.TopItem(browser.TopCount() - 1)->Delete();
    form.FileRootNodes.resize(firstFileRoot);
    form.CurObj = nullptr;  // made by this load, from bytes that are not kept
}

// Walks the file's top level into the tree; the group loaders take the steps of the groups they
// are handed. Why the file could not be opened, or that it changed while it was read.
Expected<void, FileError> WalkFile(TForm1& form, const std::string& path) {
    PluginBytes file;  // its threads end with the walk
    if (Expected<void, FileError> opened = file.Open(path); !opened) return opened;
    const ByteSpan bytes = file.Bytes();
    form.FileSize = static_cast<double>(bytes.size());
    form.PercentPerByte = form.FileSize > 0 ? 100.0 / form.FileSize : 0.0;  // docs/behaviour.md: An empty file.
    const int firstTop = form.TreeView1->Items()->TopCount();
    const std::size_t firstFileRoot = form.FileRootNodes.size();
    LoaderWalk walk(bytes, &file);
    while (const std::optional<LoaderStep> step = walk.Next()) {
        form.GroupEnd = walk.GroupEnd();
        if (step->kind == LoaderStepKind::FileNode) {
            form.FileNode = form.TreeView1->Items()->Add(nullptr, path);
            form.FileRootNodes.push_back(form.FileNode);
            form.BytesLoaded = walk.BytesLoaded();
        } else if (step->kind == LoaderStepKind::GroupStart) {
            form.BytesLoaded = step->offset;
            form.LoadPercent = TruncatedPercent(form.BytesLoaded * form.PercentPerByte);
            if (step->label == Tag("WRLD")) {
                form.LoadWorldspaceGroup(walk);
            } else {
                form.LoadTypedGroup(walk, step->label.Text());
            }
        }
    }
    // Asked after the last byte was read: true means that every byte read was the file's.
    if (!file.Contents()->UnchangedOnDisk()) {
        ForgetLoad(form, firstTop, firstFileRoot);
        return Unexpected(FileError{FileFault::ChangedWhileRead, 0});
    }
    // The new record objects point into the file's bytes; the game-ready merge takes a dropped
    // group's bytes from them also where the browser shows none of its records (behaviour.md
    // "Game-ready: groups the browser shows empty").
    form.Records.Keep(file.Contents());
    return {};
}

// As every click on "Open File" leaves them, also a cancelled one.
void ResetLoadState(TForm1& form) {
    form.FileNode = nullptr;
    form.GroupNode = nullptr;
    form.WorldNode = nullptr;
    form.RecordNode = nullptr;
    form.BytesLoaded = 0;
    form.GroupEnd = 0;
    form.LoadPercent = 0;
    form.PercentPerByte = 0.0;
}

// One chosen file, read as "Open File" reads it; the loaders' state is then left as a fresh click
// finds it.
void LoadOneFile(TForm1& form, const std::string& path) {
    form.FileName = path;
    if (const Expected<void, FileError> walked = WalkFile(form, path); walked) {
        form.ShowOutcome({FormOutcomeKind::Loaded, std::string(StatusLoadComplete)});
    } else {
        // docs/behaviour.md: A file that cannot be opened; A file changed while it loads.
        form.ShowOutcome({FormOutcomeKind::NotOpened, CannotOpenText(path, ErrorText(walked.Error()))});
    }
    ResetLoadState(form);
}

}  // namespace

void TForm1::BopenFileAClick(TObject*) { LoadPluginFile(); }

void TForm1::LoadPluginFile() {
    LastOutcome = {};
    if (!OpenFileDia->Execute()) {
        ResetLoadState(*this);
        return;
    }
    // behaviour.md "Many files at once": each file in the dialog's order, as if chosen alone; the
    // first that could not be opened is what the status line says at the end.
    std::optional<FormOutcome> failed;
    std::size_t failures = 0;
    for (const std::string& path : OpenFileDia->Files) {
        LoadOneFile(*this, path);
        if (LastOutcome.kind != FormOutcomeKind::NotOpened) continue;
        ++failures;
        if (!failed) failed = LastOutcome;
    }
    if (failed && OpenFileDia->Files.size() > 1) {
        if (failures > 1) failed->message += NotOpenedCountText(failures, OpenFileDia->Files.size());
        ShowOutcome(*failed);
    }
}
