// A top-level group of one record type: one node per record of that type the loader walk finds,
// each carrying the record's bytes.
#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "format/LoaderWalk.h"
#include "plugin/LoadedObjects.h"

#include <optional>
#include <utility>

void TForm1::LoadTypedGroup(LoaderWalk& walk, const std::string& recordType) {
    StatusBar1->SetSimpleText(LoadingGroupText(recordType, LoadPercent));
    GroupNode = TreeView1->Items()->AddChild(FileNode, recordType + "-Group");

    const Tag type = Tag::Of(recordType.data());
    for (std::optional<LoaderStep> step = walk.Next(); step && step->kind == LoaderStepKind::Record;
         step = walk.Next()) {
        BytesLoaded = step->offset;
        CurObj = MakeLoadedObject(Records, *step, type, FileName);
        RecordNode = TreeView1->Items()->AddChild(GroupNode, NodeTextOf(*step, EditorIdBuf));
        RecordNode->SetData(CurObj);
    }
    // The group's header counted at its end.
    BytesLoaded = walk.BytesLoaded();
}
