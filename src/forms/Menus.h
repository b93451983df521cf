// Pop-up menus: a list of items, each with its caption and click, shown by a view where the user
// asks for the menu of a control (a right click on a tree's node).
#pragma once

#include "forms/Controls.h"

#include <string>
#include <vector>

class TMenuItem : public TComponent {
public:
    using TComponent::TComponent;
    std::string Caption;
    bool Enabled = true;
    bool Visible = true;
    TNotifyEvent OnClick;
    void Click();  // what choosing the item does: raise OnClick
};

class TPopupMenu : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<TMenuItem*> Items;  // owned by the menu, in the order shown
    // Raised before the menu is shown, so that the form can set which items it offers.
    TNotifyEvent OnPopup;
    // Raises OnPopup; the items a view then shows: the visible ones, in order (none: no menu).
    std::vector<TMenuItem*> Popup();
    TMenuItem* Add(const std::string& name, const std::string& caption);
};
