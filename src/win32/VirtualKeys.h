// The shift state of the form layer's key events, as the keyboard has it now.
#pragma once

#include "forms/Classes.h"

TShiftState CurrentShiftState();
