// The form layer's fonts, system colours and pixels on this screen. The form is laid out in
// pixels at 96 dpi; a screen of another density scales every length by its dpi.
#pragma once

#include "forms/Classes.h"

#include <windows.h>

#include <map>
#include <tuple>

int Scaled(int pixels, UINT dpi);

COLORREF ColorOf(TColor color);
HBRUSH BrushOf(TColor color);  // the system's own brush, never to be deleted

// The fonts of one window, made once per font and dpi, deleted with the cache.
class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font by name and character height in pixels (a negative LOGFONT height).
    HFONT Get(const TFont& font, UINT dpi);

private:
    std::map<std::tuple<std::string, int, bool, UINT>, HFONT> fonts_;
};
