// A top-level group of one record type: one node per record of that type, each carrying the
// record's bytes. The group is walked in 4-byte words; a word equal to the type starts a
// record, and the words go on from that record's end.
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

void TForm1::LoadTypedGroup(PluginStream& stream, const std::string& recordType, std::int32_t groupSize) {
    StatusBar1->SetSimpleText(LoadingGroupText(recordType, LoadPercent));
    GroupNode = TreeView1->Items()->AddChild(FileNode, recordType + "-Group");

    // docs/behaviour.md: A group loader reads only its own group.
    const auto [groupLimit, readLimit] = BoundsOfGroup(stream, groupSize);
    const std::uint32_t typeValue = TagValue(recordType.c_str());

    std::int64_t consumed = 0;
    while (consumed < groupSize) {
        if (!SkipToTag(stream, typeValue, typeValue, groupLimit, groupSize, consumed)) break;

        const std::int64_t recordStart = stream.Position();
        if (!ReadWordWithin(stream, groupLimit, TagBuf)) break;
        if (TagEquals(TagBuf, recordType.c_str())) {
            if (!ReadWordWithin(stream, groupLimit, TagBuf)) break;
            const std::uint32_t size = MakeUInt32LE(TagBuf);
            const std::int64_t recordEnd = recordStart + RecordHeaderSize + size;
            if (recordEnd > readLimit) break;  // docs/behaviour.md: Records are made from whole bytes.

            const auto length = static_cast<std::size_t>(size) + RecordHeaderSize;
            const std::uint8_t* bytes = stream.BytesAt(recordStart, length);
            if (bytes == nullptr) break;
            BytesLoaded = WrappingAdd(BytesLoaded, static_cast<std::int64_t>(length));

            stream.Seek(recordStart + RecordHeaderSize);
            std::string text;
            if (ReadEditorId(stream, groupLimit, TagBuf, EditorIdBuf)) text = NulTerminatedText(EditorIdBuf);
            // As described: a record counts Size + 10 here and 4 below, Size + 14 in all, while the
            // stream moves Size + 20. The count lags 6 bytes a record and would read on past the
            // group's end; the bound of the group stops it there.
            consumed += static_cast<std::int64_t>(size) + 10;
            stream.Seek(recordEnd);

            CurObj = Records.Make();
            CurObj->Size = size;
            CurObj->Raw = RecordBytes::View(bytes);
            CurObj->Offset = BytesLoaded;
            std::copy_n(recordType.begin(), 4, CurObj->Type);
            CurObj->SourceFile = Records.PathText(FileName);
            RecordNode = TreeView1->Items()->AddChild(GroupNode, std::move(text));
            RecordNode->SetData(CurObj);
        }
        consumed += 4;
    }

    BytesLoaded = WrappingAdd(BytesLoaded, GroupHeaderSize);
    // As described: GroupEnd, 20 bytes before the group's end (see FileLoader.cpp).
    stream.Seek(GroupEnd);
}
