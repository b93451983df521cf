// "Open File": the file loader walks the top level of a plugin in 4-byte words, recognises the
// header record, and hands every listed top-level group to its group loader.
#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "plugin/GroupScan.h"
#include "format/GroupTypeTable.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"
#include "messages/ErrorText.h"
#include "plugin/PluginStream.h"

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

// The top-level loop. Every short read ends it, so nothing is made from bytes that were not read.
void WalkTopLevel(TForm1& form, PluginStream& stream, const std::string& path) {
    std::uint8_t sizeWord[4] = {};
    std::int32_t currentSize = 0;  // the header record's data size or the last group's size
    for (;;) {
        const std::int64_t wordStart = stream.Position();
        // docs/behaviour.md: A short read ends the load.
        if (stream.Read(form.TagBuf, 4) < 4) return;
        form.LoadPercent = TruncatedPercent(form.BytesLoaded * form.PercentPerByte);

        if (TagEquals(form.TagBuf, TagTES4)) {
            if (stream.Read(sizeWord, 4) < 4) return;
            currentSize = SignedSize(sizeWord);
        } else if (TagEquals(form.TagBuf, TagHEDR)) {
            // docs/behaviour.md: A header record is recognised where it lies inside the file.
            // A size below 4 would step back onto this tag again and again.
            if (currentSize >= 4 && wordStart + currentSize <= stream.Size()) {
                form.FileNode = form.TreeView1->Items()->Add(nullptr, path);
                form.FileRootNodes.push_back(form.FileNode);
                form.BytesLoaded = WrappingAdd(form.BytesLoaded, currentSize);
                form.GroupEnd = WrappingAdd(form.GroupEnd, currentSize);
                stream.SeekRelative(currentSize - 4);
            }
        } else if (TagEquals(form.TagBuf, TagGRUP)) {
            if (stream.Read(sizeWord, 4) < 4) return;
            const std::int32_t groupSize = SignedSize(sizeWord);
            // docs/behaviour.md: A group size below 20 is passed over as a word.
            if (groupSize < GroupHeaderSize) {
                // Malformed: passed over like any other word.
                stream.Seek(wordStart + 4);
                continue;
            }
            if (stream.Read(form.TagBuf, 4) < 4) return;  // the label
            currentSize = groupSize;
            if (stream.Read(sizeWord, 4) < 4) return;  // the group type, not used here
            // As described, GroupEnd runs 20 bytes behind this group's end: the header record's
            // own 20 header bytes are never added. The loaders seek to it; the walk below goes on
            // from the group's end itself.
            form.GroupEnd = WrappingAdd(form.GroupEnd, currentSize);

            const std::string_view listed = FindGroupType(form.TagBuf);
            if (listed == TagWRLD) {
                form.LoadWorldspaceGroup(stream, currentSize);
            } else if (!listed.empty()) {
                form.LoadTypedGroup(stream, std::string(listed), currentSize);
            }
            // Loaded or passed over, the walk goes on where the group ends.
            // docs/behaviour.md: The walk goes on at the group's end.
            stream.Seek(wordStart + currentSize);
        }
    }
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

// docs/behaviour.md: A file changed while it loads. Takes away every node this load added: the
// top-level nodes from firstTop on (the file node, or the group nodes of a file without a
// recognised header), with everything below them.
void ForgetLoad(TForm1& form, int firstTop, std::size_t firstFileRoot) {
    TTreeNodes& browser = *form.TreeView1->Items();
    while (browser.TopCount() > firstTop) browser.TopItem(browser.TopCount() - 1)->Delete();
    form.FileRootNodes.resize(firstFileRoot);
    form.CurObj = nullptr;  // made by this load, from bytes that are not kept
}

// One chosen file, read as "Open File" reads it; the loaders' state is then left as a fresh click
// finds it.
void LoadOneFile(TForm1& form, const std::string& path) {
    form.FileName = path;
    PluginStream stream;
    if (const Expected<void, FileError> opened = stream.Open(path); opened) {
        form.FileSize = static_cast<double>(stream.Size());
        form.PercentPerByte = form.FileSize > 0 ? 100.0 / form.FileSize : 0.0;  // docs/behaviour.md: An empty file.
        const int firstTop = form.TreeView1->Items()->TopCount();
        const std::size_t firstFileRoot = form.FileRootNodes.size();
        WalkTopLevel(form, stream, path);
        // Asked after the last byte was read: true means that every byte read was the file's.
        const bool readAsOpened = stream.Contents()->UnchangedOnDisk();
        if (readAsOpened) {
            // The new record objects point into the file's bytes; the game-ready merge takes a
            // dropped group's bytes from them also where the browser shows none of its records
            // (behaviour.md "Game-ready: groups the browser shows empty").
            form.Records.Keep(stream.Contents());
        } else {
            ForgetLoad(form, firstTop, firstFileRoot);
        }
        stream.Close();
        const FileError changed{FileFault::ChangedWhileRead, 0};
        form.ShowOutcome(readAsOpened ? FormOutcome{FormOutcomeKind::Loaded, std::string(StatusLoadComplete)}
                                      : FormOutcome{FormOutcomeKind::NotOpened, CannotOpenText(path, ErrorText(changed))});
    } else {
        // docs/behaviour.md: A file that cannot be opened.
        form.ShowOutcome({FormOutcomeKind::NotOpened, CannotOpenText(path, ErrorText(opened.Error()))});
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
