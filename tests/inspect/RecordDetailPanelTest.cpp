// The detail panel: size and offset of the clicked record, as plain decimal text.
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class RecordDetailPanelTest : public ::testing::Test {
protected:
    TTreeNode* NodeWith(TTreeNode* parent, const std::string& text, std::uint32_t size, std::int32_t offset) {
        TTreeNode* node = form.TreeView1->Items()->AddChild(parent, text);
        IObj* object = form.Records.Make();
        object->Size = size;
        object->Offset = offset;
        node->SetData(object);
        return node;
    }
    void Click(TTreeNode* node) {
        form.TreeView1->SetSelected(node);
        form.TreeView1->OnClick(form.TreeView1);
    }
    std::string Shown() const { return form.SIZE_TXT->Text() + " | " + form.OFFSET_TXT->Text(); }

    FormHarness harness;
    TForm1& form = *harness.form;
};

struct Values {
    std::uint32_t size;
    std::int32_t offset;
    const char* shown;
};

TEST_F(RecordDetailPanelTest, ShowsSignedDecimalsWithoutGrouping) {
    const Values cases[] = {
        {0, 0, "0 | 0"},
        {100, 1234567, "100 | 1234567"},
        {0x7FFFFFFFu, 255, "2147483647 | 255"},
        {0x80000000u, -5, "-2147483648 | -5"},
    };
    TTreeNode* group = form.TreeView1->Items()->Add(nullptr, "ACTI-Group");
    for (const Values& values : cases) {
        SCOPED_TRACE(values.shown);
        Click(NodeWith(group, "Record", values.size, values.offset));
        EXPECT_EQ(Shown(), values.shown);
    }
}

// Only nodes with a record object change the fields: group nodes, cell groups, the file root, and
// a click with nothing selected leave what the last record showed.
TEST_F(RecordDetailPanelTest, NodesWithoutObjectsChangeNothing) {
    Click(nullptr);
    EXPECT_EQ(Shown(), " | ");
    TTreeNode* root = form.TreeView1->Items()->Add(nullptr, "one.esp");
    TTreeNode* group = form.TreeView1->Items()->AddChild(root, "WRLD-Group");
    TTreeNode* world = NodeWith(group, "Tamriel", 4321, 77);
    TTreeNode* cell = form.TreeView1->Items()->AddChild(world, "CELL: 0,0  | H: 4");
    Click(world);
    ASSERT_EQ(Shown(), "4321 | 77");
    for (TTreeNode* node : {group, cell, root, static_cast<TTreeNode*>(nullptr)}) {
        Click(node);
        EXPECT_EQ(Shown(), "4321 | 77") << (node != nullptr ? node->Text() : "nothing selected");
    }
}

// On a loaded file: a record's data size and the running byte count after it (which counts the
// header record's data alone, and a group's header only at its end); a world object's size
// covering its world-children group, and the count where its WRLD group began.
TEST_F(RecordDetailPanelTest, ShowsWhatTheLoadersRecorded) {
    using namespace plugin_builder;
    const Bytes header = HeaderRecord();
    const Bytes acti = Group("ACTI", Record("ACTI", Edid("Chair") + Zeros(30)));
    const Bytes worldRecord = Record("WRLD", Edid("Tamriel"));
    const Bytes children = WorldChildren(0x3C, ExteriorBlock(0, 0, Cell(Edid("Wilderness"))));
    TempFile plugin(header + acti + Group("WRLD", worldRecord + children));
    harness.Open(plugin.Path());

    TTreeNode* chair = nullptr;
    TTreeNode* tamriel = nullptr;
    for (TTreeNode* node = form.TreeView1->Items()->GetFirstNode(); node != nullptr; node = node->GetNext()) {
        if (node->Text() == "Chair") chair = node;
        if (node->Text() == "Tamriel") tamriel = node;
    }
    ASSERT_TRUE(chair != nullptr && tamriel != nullptr) << form.StatusBar1->SimpleText();
    Click(chair);
    const std::size_t headerData = header.size() - 20;
    const std::size_t chairData = 6 + 6 + 30;
    EXPECT_EQ(form.SIZE_TXT->Text(), std::to_string(chairData));
    EXPECT_EQ(form.OFFSET_TXT->Text(), std::to_string(headerData + chairData + 20));
    Click(tamriel);
    EXPECT_EQ(form.SIZE_TXT->Text(), std::to_string(worldRecord.size() - 20 + children.size()));
    EXPECT_EQ(form.OFFSET_TXT->Text(), std::to_string(headerData + acti.size()));
}

}  // namespace
