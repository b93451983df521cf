/*
 * Asks GetKeyState for Shift, Alt and Ctrl, whose high bit is set while the key is down, and joins
 * their flags.
 */
#include "win32/VirtualKeys.h"

#include <windows.h>

TShiftState CurrentShiftState() {
    const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    TShiftState shift = 0;
    if (held(VK_SHIFT)) shift |= static_cast<unsigned>(TShiftStateFlag::ssShift);
    if (held(VK_MENU)) shift |= static_cast<unsigned>(TShiftStateFlag::ssAlt);
    if (held(VK_CONTROL)) shift |= static_cast<unsigned>(TShiftStateFlag::ssCtrl);
    return shift;
}
