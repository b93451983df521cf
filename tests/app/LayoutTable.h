// A form's layout as a table, one row per control, and the check of one row against the form.
#pragma once

#include "forms/ComCtrls.h"
#include "forms/Controls.h"
#include "forms/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Lets a test state a form's layout as data and checks it in two halves. One function finds a
// single control by name and compares it with its row; the other compares the form's controls with
// the whole table, so that a control without a row is noticed too. Neither changes the form, so
// they can run in any order, but only both together pin the layout down.
struct ControlRow {
    const char* name;
    const char* kind;
    const char* parent;
    int position;  // among the parent's controls, in creation order
    TRect bounds;
    const char* caption;  // nullptr: a text of our own, which must not be empty
    // Compared for memos only; in a row for another kind of control it has no effect.
    std::vector<std::string> lines = {};
    // Compared in every row, so a control with any tab order but -1 must state it.
    int tabOrder = -1;
    bool enabled = true;
    int fontHeight = 0;  // 0: the form's font
    bool bold = false;
};

inline void PrintTo(const ControlRow& row, std::ostream* out) { *out << row.name; }

// The first cast that succeeds decides, so a class has to be tested before any class it derives
// from; otherwise it would be reported as its base's kind.
inline std::string KindOf(const TControl* control) {
    if (dynamic_cast<const TRichEdit*>(control)) return "rich edit";
    if (dynamic_cast<const TMemo*>(control)) return "memo";
    if (dynamic_cast<const TRadioGroup*>(control)) return "radio group";
    if (dynamic_cast<const TGroupBox*>(control)) return "group box";
    if (dynamic_cast<const TRadioButton*>(control)) return "radio button";
    if (dynamic_cast<const TCheckBox*>(control)) return "check box";
    if (dynamic_cast<const TTreeView*>(control)) return "tree view";
    if (dynamic_cast<const TStatusBar*>(control)) return "status bar";
    if (dynamic_cast<const TPanel*>(control)) return "panel";
    if (dynamic_cast<const TButton*>(control)) return "button";
    if (dynamic_cast<const TEdit*>(control)) return "edit";
    if (dynamic_cast<const TLabel*>(control)) return "label";
    return "unknown";
}

// Looks through the owner's direct components only, matches case exactly and returns the first
// match, or nullptr if there is none.
inline TComponent* FindComponent(const TComponent& owner, const std::string& name) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        if (owner.Components(i)->Name == name) return owner.Components(i);
    }
    return nullptr;
}

inline void ExpectControlAsInRow(const TForm& form, const ControlRow& row) {
    // A cast of nullptr is nullptr, so a missing component and one that is not a control both end
    // at the assertion below.
    auto* control = dynamic_cast<TControl*>(FindComponent(form, row.name));
    ASSERT_NE(control, nullptr) << "no control " << row.name;
    EXPECT_EQ(KindOf(control), row.kind);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Name, row.parent);
    // Guards the index in the next line: positions count from 0, so one equal to the count is
    // already out of range. A failed ASSERT leaves only this function, and the caller goes on with
    // its next row.
    ASSERT_LT(row.position, control->Parent()->ControlCount());
    EXPECT_EQ(control->Parent()->Controls(row.position), control) << "creation order";
    const TRect bounds = control->Bounds();
    EXPECT_EQ((std::vector<int>{bounds.Left, bounds.Top, bounds.Width, bounds.Height}),
              (std::vector<int>{row.bounds.Left, row.bounds.Top, row.bounds.Width, row.bounds.Height}));
    if (row.caption != nullptr) {
        EXPECT_EQ(control->Caption(), row.caption);
    } else {
        EXPECT_FALSE(control->Caption().empty());
    }
    if (auto* memo = dynamic_cast<const TMemo*>(control)) {
        EXPECT_EQ(memo->Lines(), row.lines);
    }
    EXPECT_EQ(control->TabOrder, row.tabOrder);
    EXPECT_EQ(control->Enabled(), row.enabled);
    EXPECT_TRUE(control->Visible());
    // Height 0 expects an inherited font 11 high. Any other value expects a font of the control's
    // own, so a row that says 11 outright differs from one that says 0.
    EXPECT_EQ(control->ParentFont, row.fontHeight == 0);
    EXPECT_EQ(control->Font.Name, "MS Sans Serif");
    EXPECT_EQ(control->Font.Height, row.fontHeight == 0 ? 11 : row.fontHeight);
    EXPECT_EQ(control->Font.Style == TFontStyle::Bold, row.bold);
}

// Every control of the form is in the table and each parent has exactly the table's controls.
inline void ExpectOnlyTableControls(const TForm& form, const std::vector<ControlRow>& rows) {
    std::vector<std::string> controls;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        // The form also owns components that are not controls, such as dialogs; they have no rows.
        if (dynamic_cast<const TControl*>(form.Components(i)) != nullptr) controls.push_back(form.Components(i)->Name);
    }
    std::vector<std::string> named;
    for (const ControlRow& row : rows) named.push_back(row.name);
    // Sorted because the table need not follow creation order. Duplicates stay, so a row given
    // twice fails the comparison.
    std::sort(controls.begin(), controls.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(controls, named);
    for (const ControlRow& row : rows) {
        const auto* control = dynamic_cast<const TControl*>(FindComponent(form, row.name));
        if (control == nullptr || control->Parent() == nullptr) continue;
        int children = 0;
        // Siblings repeat the same check: three rows on one parent each expect it to hold 3
        // controls.
        for (const ControlRow& other : rows) children += std::string(other.parent) == row.parent ? 1 : 0;
        EXPECT_EQ(control->Parent()->ControlCount(), children) << "controls on " << row.parent;
    }
}
