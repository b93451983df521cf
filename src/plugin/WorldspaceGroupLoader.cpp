// The top-level "WRLD" group: one node per worldspace, one cell-group node per group header met,
// and for each worldspace followed by its world-children group one world object holding both.
// Walked in 4-byte words that react to "WRLD" and "GRUP".
#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "plugin/GroupScan.h"
#include "format/ByteSpan.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"
#include "plugin/PluginStream.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <optional>

namespace {
struct WorldRecord {
    std::int64_t Start;
    std::uint32_t DataSize;
    std::int64_t End() const { return Start + RecordHeaderSize + DataSize; }
};
}  // namespace

void TForm1::LoadWorldspaceGroup(PluginStream& stream, std::int32_t groupSize) {
    const std::int32_t offsetOnEntry = BytesLoaded;
    BytesLoaded = WrappingAdd(BytesLoaded, groupSize);
    StatusBar1->SetSimpleText(LoadingWorldspaceText(LoadPercent));
    GroupNode = TreeView1->Items()->AddChild(FileNode, "WRLD-Group");

    // docs/behaviour.md: A group loader reads only its own group.
    const auto [groupLimit, readLimit] = BoundsOfGroup(stream, groupSize);
    constexpr std::uint32_t worldValue = TagValue(TagWRLD);
    constexpr std::uint32_t groupValue = TagValue(TagGRUP);

    std::optional<WorldRecord> lastWorld;
    std::int64_t consumed = 0;
    while (consumed < groupSize) {
        if (!SkipToTag(stream, worldValue, groupValue, groupLimit, groupSize, consumed)) break;

        const std::int64_t wordStart = stream.Position();
        if (!ReadWordWithin(stream, groupLimit, TagBuf)) break;
        if (TagEquals(TagBuf, TagWRLD)) {
            if (!ReadWordWithin(stream, groupLimit, TagBuf)) break;
            const WorldRecord world{wordStart, MakeUInt32LE(TagBuf)};
            if (world.End() > readLimit) break;
            lastWorld = world;

            stream.Seek(wordStart + RecordHeaderSize);
            std::string text;
            if (ReadEditorId(stream, groupLimit, TagBuf, EditorIdBuf)) text = NulTerminatedText(EditorIdBuf);
            // As described: a worldspace counts W here and 4 below, W + 4 in all, while the stream
            // moves W + 20; the bound of the group stops the lagging count at the group's end.
            consumed += world.DataSize;
            WorldNode = TreeView1->Items()->AddChild(GroupNode, std::move(text));
            stream.Seek(world.End());
        } else if (TagEquals(TagBuf, TagGRUP)) {
            if (wordStart + 16 > groupLimit) break;
            if (stream.Read(TagBuf, 4) < 4) break;
            const std::int32_t childSize = SignedSize(TagBuf);
            if (stream.Read(TagBuf, 4) < 4) break;  // the label, not used
            if (stream.Read(TagBuf, 4) < 4) break;
            const std::int32_t groupType = SignedSize(TagBuf);

            // The world object joins the worldspace record to the world-children group right
            // after it, only when all of both was there to be read.
            // docs/behaviour.md: A world object only from whole bytes.
            if (groupType == WorldChildrenGroupType && lastWorld && lastWorld->End() == wordStart &&
                childSize >= GroupHeaderSize && wordStart + childSize <= readLimit) {
                const std::uint32_t size = lastWorld->DataSize + static_cast<std::uint32_t>(childSize);
                const auto length = static_cast<std::size_t>(size) + RecordHeaderSize;
                if (const std::uint8_t* bytes = stream.BytesAt(lastWorld->Start, length)) {
                    CurObj = Records.Make();
                    CurObj->Size = size;
                    CurObj->Raw = RecordBytes::View(bytes);
                    CurObj->Offset = offsetOnEntry;
                    std::copy_n(TagWRLD, 4, CurObj->Type);
                    CurObj->SourceFile = Records.PathText(FileName);
                    WorldNode->SetData(CurObj);
                }
            }
            TreeView1->Items()->AddChild(WorldNode, "CELL: X,Y  | H: " + std::to_string(groupType));
        }
        consumed += 4;
    }

    // As described: GroupEnd, 20 bytes before the group's end (see FileLoader.cpp).
    stream.Seek(GroupEnd);
}
