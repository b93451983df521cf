// Keys as the form layer's key events give them: Windows virtual key codes and the shift state.
#pragma once

#include "forms/Classes.h"

#include <Qt>

// The virtual key code of a Qt key; 0 for a key that has none here.
Word VirtualKeyOf(int qtKey);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
