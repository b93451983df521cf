/*
 * Turns the form's lengths, colours and fonts into what Windows draws with. Lengths and font
 * heights go through the same scaling, so text and boxes grow together.
 */
#include "win32/Appearance.h"

#include "win32/WideText.h"

#include <cwchar>

// MulDiv rounds to the nearest pixel: 13 pixels at 144 dpi are 19.5 and become 20.
int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

namespace {
int SystemColorIndex(TColor color) {
    switch (color) {
        case TColor::clBtnFace:
            return COLOR_BTNFACE;
        case TColor::clMenuBar:
            return COLOR_MENUBAR;
        case TColor::clWindow:
            return COLOR_WINDOW;
        case TColor::clWindowText:
            return COLOR_WINDOWTEXT;
    }
    return COLOR_BTNFACE;
}
}  // namespace

COLORREF ColorOf(TColor color) { return GetSysColor(SystemColorIndex(color)); }

HBRUSH BrushOf(TColor color) { return GetSysColorBrush(SystemColorIndex(color)); }

FontCache::~FontCache() {
    for (const auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT FontCache::Get(const TFont& font, UINT dpi) {
    const bool bold = font.Style == TFontStyle::Bold;
    // The dpi is part of the key, so one font at two densities gives two entries.
    const auto key = std::make_tuple(font.Name, font.Height, bold, dpi);
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    LOGFONTW wanted{};
    wanted.lfHeight = -Scaled(font.Height, dpi);
    wanted.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = Widen(font.Name);
    // Copies at most 31 characters; the zeroed structure supplies the closing null, even for a
    // longer name.
    wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&wanted);
    fonts_.emplace(key, made);
    return made;
}
