/*
 * Translates Qt's keys and modifiers into the form layer's codes. Letters, digits and function
 * keys are computed, the other known keys are looked up in a table, and the rest give 0, which
 * callers can take as no key.
 */
#include "qt/VirtualKeys.h"

#include <array>
#include <utility>

namespace {
// Several Qt keys may share a code: Qt reports Shift+Tab as Backtab, yet both give 9, and the
// shift state tells them apart.
constexpr std::array<std::pair<int, Word>, 23> kNamedKeys{{
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
    {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},       {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},     {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, 93},      {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
}};
}  // namespace

Word VirtualKeyOf(int qtKey) {
    // Letters and digits have the codes of their upper-case ASCII characters, F1 to F24 run from 112.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return static_cast<Word>(qtKey);
    // F5 lies 4 after F1 and so gives 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<Word>(112 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : kNamedKeys) {
        if (key == qtKey) return code;
    }
    return 0;
}

// Each held modifier adds its own flag, so Ctrl+Shift gives both; modifiers other than these three
// are dropped.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= static_cast<unsigned>(TShiftStateFlag::ssShift);
    if (modifiers & Qt::AltModifier) shift |= static_cast<unsigned>(TShiftStateFlag::ssAlt);
    if (modifiers & Qt::ControlModifier) shift |= static_cast<unsigned>(TShiftStateFlag::ssCtrl);
    return shift;
}
