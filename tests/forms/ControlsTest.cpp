// Controls: radio buttons exclude each other per parent, the status line keeps its last text, and
// every change a view follows is announced once.
#include "forms/Controls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class ChangeLog : public TControlObserver {
public:
    std::map<const TControl*, int> Changes;
    void ControlChanged(TControl& control) override { ++Changes[&control]; }
    void Watch(TControl* control) { control->SetObserver(this); }
};

// Three radio buttons on one panel, one on another panel, and a button among them.
struct RadioFixture : testing::Test {
    TPanel owner{nullptr};
    TPanel* left = Place<TPanel>(&owner);
    TPanel* right = Place<TPanel>(&owner);
    TRadioButton* a = Place<TRadioButton>(left);
    TButton* button = Place<TButton>(left);
    TRadioButton* b = Place<TRadioButton>(left);
    TRadioButton* c = Place<TRadioButton>(left);
    TRadioButton* elsewhere = Place<TRadioButton>(right);

    template <class T>
    T* Place(TWinControl* parent) {
        auto* control = new T(&owner);
        control->SetParent(parent);
        return control;
    }
    std::string Checks() const {
        std::string out;
        for (const TRadioButton* r : {a, b, c, elsewhere}) out += r->Checked() ? '1' : '0';
        return out;
    }
};

TEST_F(RadioFixture, CheckingOneUnchecksItsSiblingsOnly) {
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    EXPECT_EQ(Checks(), "1001");
    c->SetChecked(true);
    EXPECT_EQ(Checks(), "0011");
    a->SetChecked(true);
    EXPECT_EQ(Checks(), "1001");
}

TEST_F(RadioFixture, UncheckingLeavesSiblingsAlone) {
    a->SetChecked(true);
    a->SetChecked(false);
    EXPECT_EQ(Checks(), "0000");
    b->SetChecked(false);
    EXPECT_EQ(Checks(), "0000");
}

TEST_F(RadioFixture, EveryButtonWhoseStateChangedIsAnnounced) {
    b->SetChecked(true);
    ChangeLog log;
    for (TControl* control : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(c),
                              static_cast<TControl*>(elsewhere)}) {
        log.Watch(control);
    }
    a->SetChecked(true);
    EXPECT_EQ(log.Changes[a], 1);
    EXPECT_EQ(log.Changes[b], 1);
    EXPECT_EQ(log.Changes[c], 0);
    EXPECT_EQ(log.Changes[elsewhere], 0);
    a->SetChecked(true);  // no change, nothing to follow
    EXPECT_EQ(log.Changes[a], 1);
}

// A click flips the box before its handler runs, so the handler reads the new state; a check set
// by the code raises no click.
TEST(CheckBox, ClickFlipsTheStateThenRaisesOnClickAndEveryChangeIsAnnounced) {
    TCheckBox box(nullptr);
    ChangeLog log;
    log.Watch(&box);
    std::vector<bool> seen;
    box.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &box);
        seen.push_back(box.Checked());
    };
    EXPECT_FALSE(box.Checked());
    box.Click();
    box.Click();
    box.SetChecked(true);
    box.SetChecked(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(log.Changes[&box], 3);
}

TEST(StatusBar, KeepsLastTextAndAnnouncesEveryMessage) {
    TStatusBar bar(nullptr);
    EXPECT_EQ(bar.SimpleText(), "");
    ChangeLog log;
    log.Watch(&bar);
    bar.SetSimpleText("Drag'n'Drop");
    bar.SetSimpleText("Drag'n'Drop");
    bar.SetSimpleText("Merge Complete");
    EXPECT_EQ(bar.SimpleText(), "Merge Complete");
    EXPECT_EQ(log.Changes[&bar], 3);
}

TEST(Control, SettersAnnounceOnlyRealChanges) {
    TEdit edit(nullptr);
    ChangeLog log;
    log.Watch(&edit);
    edit.SetText("1234");
    edit.SetText("1234");
    edit.SetEnabled(true);  // already enabled
    edit.SetEnabled(false);
    edit.SetVisible(false);
    edit.SetBounds(1, 2, 3, 4);
    EXPECT_EQ(log.Changes[&edit], 4);
    EXPECT_EQ(edit.Text(), "1234");
    EXPECT_EQ(edit.Caption(), "1234");
    EXPECT_FALSE(edit.Enabled());
    EXPECT_FALSE(edit.Visible());
    EXPECT_EQ(edit.Top(), 2);
    EXPECT_EQ(edit.Height(), 4);

    TMemo memo(nullptr);
    log.Watch(&memo);
    memo.SetLines({"one", "two"});
    EXPECT_EQ(log.Changes[&memo], 1);
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"one", "two"}));
}

// Lines made when read: made once, at the first read, and never when plain lines replace them first.
TEST(Memo, LinesWhenReadAreMadeAtTheFirstReadOnly) {
    TMemo memo(nullptr);
    ChangeLog log;
    log.Watch(&memo);
    memo.SetLines({"old"});
    int made = 0;
    memo.SetLinesWhenRead([&made] {
        ++made;
        return std::vector<std::string>{"made", "lines"};
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(log.Changes[&memo], 2);
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"made", "lines"}));
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"made", "lines"}));
    EXPECT_EQ(made, 1);

    memo.SetLinesWhenRead([&made] {
        ++made;
        return std::vector<std::string>{"never"};
    });
    memo.SetLines({"plain"});
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"plain"}));
    EXPECT_EQ(made, 1);
}

TEST(Control, ParentListsChildrenInCreationOrderAndForgetsDeletedOnes) {
    TPanel parent(nullptr);
    auto* first = new TLabel(nullptr);
    auto* second = new TButton(nullptr);
    auto* third = new TEdit(nullptr);
    for (TControl* control :
         {static_cast<TControl*>(first), static_cast<TControl*>(second), static_cast<TControl*>(third)}) {
        control->SetParent(&parent);
    }
    ASSERT_EQ(parent.ControlCount(), 3);
    EXPECT_EQ(parent.Controls(1), second);
    delete second;
    ASSERT_EQ(parent.ControlCount(), 2);
    EXPECT_EQ(parent.Controls(0), first);
    EXPECT_EQ(parent.Controls(1), third);
    third->SetParent(nullptr);
    EXPECT_EQ(parent.ControlCount(), 1);
    delete first;
    delete third;
    EXPECT_EQ(parent.ControlCount(), 0);
}

TEST(Control, ChildOutlivingItsParentHasNoParent) {
    auto* parent = new TPanel(nullptr);
    TEdit child(nullptr);
    child.SetParent(parent);
    delete parent;
    EXPECT_EQ(child.Parent(), nullptr);
}

// An owner deletes its components, the latest first.
TEST(Component, OwnerDeletesComponentsLatestFirst) {
    static std::vector<std::string> deleted;
    struct Noted : TComponent {
        Noted(TComponent* owner, std::string name) : TComponent(owner) { Name = std::move(name); }
        ~Noted() override { deleted.push_back(Name); }
    };
    deleted.clear();
    auto* owner = new Noted(nullptr, "owner");
    new Noted(owner, "first");
    auto* second = new Noted(owner, "second");
    new Noted(second, "inner");
    new Noted(owner, "third");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), second);
    delete owner;
    EXPECT_EQ(deleted, (std::vector<std::string>{"owner", "third", "second", "inner", "first"}));
}

}  // namespace
