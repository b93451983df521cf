// The form layer's pop-up menus as native menus.
#pragma once

#include "forms/Menus.h"

#include <windows.h>

#include <vector>

// Shows items at a point of the screen until the user chooses one or dismisses the menu; the item
// chosen, or nullptr.
TMenuItem* ChooseFromPopupMenu(const std::vector<TMenuItem*>& items, HWND owner, POINT screen);
