// The top-level "WRLD" group: one node per worldspace the loader walk meets, one cell-group node
// per group header it meets, and for each worldspace followed by its world-children group one
// world object holding both.
#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "format/LoaderWalk.h"
#include "format/Tag.h"
#include "plugin/LoadedObjects.h"

#include <optional>
#include <string>

void TForm1::LoadWorldspaceGroup(LoaderWalk& walk) {
    // The whole group is counted as it is entered.
    BytesLoaded = walk.BytesLoaded();
    StatusBar1->SetSimpleText(LoadingWorldspaceText(LoadPercent));
    GroupNode = TreeView1->Items()->AddChild(FileNode, "WRLD-Group");

    for (std::optional<LoaderStep> step = walk.Next(); step && step->kind != LoaderStepKind::GroupEnd;
         step = walk.Next()) {
        switch (step->kind) {
            case LoaderStepKind::Worldspace:
                WorldNode = TreeView1->Items()->AddChild(GroupNode, NodeTextOf(*step, EditorIdBuf));
                break;
            case LoaderStepKind::WorldObject:
                CurObj = MakeLoadedObject(Records, *step, Tag("WRLD"), FileName);
                WorldNode->SetData(CurObj);
                break;
            case LoaderStepKind::CellGroup:
                TreeView1->Items()->AddChild(WorldNode, "CELL: X,Y  | H: " + std::to_string(step->groupType));
                break;
            default:
                break;
        }
    }
}
