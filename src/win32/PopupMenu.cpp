#include "win32/PopupMenu.h"

#include "win32/WideText.h"

TMenuItem* ChooseFromPopupMenu(const std::vector<TMenuItem*>& items, HWND owner, POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        AppendMenuW(menu, MF_STRING | (items[i]->Enabled ? 0 : MF_GRAYED), i + 1, DisplayText(items[i]->Caption).c_str());
    }
    // The menu is the owner's while it is up: it takes the keyboard and closes on a click elsewhere.
    SetForegroundWindow(owner);
    const auto chosen = static_cast<std::size_t>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, owner, nullptr));
    DestroyMenu(menu);
    return chosen >= 1 && chosen <= items.size() ? items[chosen - 1] : nullptr;
}
