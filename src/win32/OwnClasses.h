// The window classes of this program (the forms, the panels and the drag image) and the rich-text
// box's class, registered or loaded once on first use.
#pragma once

#include <windows.h>

inline constexpr wchar_t kFormClass[] = L"TorvexForm";
inline constexpr wchar_t kPanelClass[] = L"TorvexPanel";
inline constexpr wchar_t kDragImageClass[] = L"TorvexDragImage";

// Registers the classes; the form's class carries the program's icon (resource 1).
void RegisterOwnClasses();

// The class of the rich-text box, its library loaded.
const wchar_t* RichEditClass();
