// One line per control in a form's layout: the control is owned by the form, placed on its parent
// and given its name, bounds and caption.
#pragma once

#include "forms/Controls.h"

#include <string>

template <class T>
T* PlaceControl(TComponent* owner, TWinControl* parent, const char* name, TRect bounds,
                const std::string& caption = std::string(), int tabOrder = -1) {
    auto* control = new T(owner);
    control->Name = name;
    control->SetParent(parent);
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    control->SetCaption(caption);
    control->TabOrder = tabOrder;
    control->TabStop = tabOrder >= 0;
    return control;
}

inline TFont OwnFont(int height, TFontStyle style = TFontStyle::Regular) {
    TFont font;
    font.Height = height;
    font.Style = style;
    return font;
}
