#include "forms/Menus.h"

void TMenuItem::Click() {
    if (Enabled && OnClick) OnClick(this);
}

std::vector<TMenuItem*> TPopupMenu::Popup() {
    if (OnPopup) OnPopup(this);
    std::vector<TMenuItem*> shown;
    for (TMenuItem* item : Items)
        if (item->Visible) shown.push_back(item);
    return shown;
}

TMenuItem* TPopupMenu::Add(const std::string& name, const std::string& caption) {
    auto* item = new TMenuItem(this);
    item->Name = name;
    item->Caption = caption;
    Items.push_back(item);
    return item;
}
