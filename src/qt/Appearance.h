// The form layer's fonts and system colours on this desktop.
#pragma once

#include "forms/Classes.h"

#include <QColor>
#include <QFont>

class QWidget;

// The font by name and pixel height. A family this machine lacks ("MS Sans Serif" on Linux) falls
// back to an installed sans font of similar width, or else to the desktop's ordinary font, at the
// same pixel height.
QFont FontOf(const TFont& font);

// A system colour of the library as this desktop's palette has it.
QColor ColorOf(TColor color);

// Paints the widget's background (its own background role) in the control's colour.
void ApplyBackground(QWidget& widget, TColor color);
