#include "win32/DragImage.h"

#include "win32/OwnClasses.h"

#include <commctrl.h>

#include <algorithm>

namespace {
// A picture of text on the selection colour, in the font the tree draws with: 32 bits a pixel, top
// row first, every pixel opaque (text drawing leaves the alpha bytes it touches at 0, and a layered
// window shows a pixel of alpha 0 as a hole).
HBITMAP TextBitmap(HWND tree, const std::wstring& text, SIZE& size) {
    HDC screen = GetDC(tree);
    HDC dc = CreateCompatibleDC(screen);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(tree, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT area{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    size = SIZE{area.right + 4, std::max<LONG>(area.bottom, TreeView_GetItemHeight(tree))};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size.cx;
    format.bmiHeader.biHeight = -size.cy;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        RECT all{0, 0, size.cx, size.cy};
        FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
                  DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_SINGLELINE);
        GdiFlush();
        auto* pixel = static_cast<DWORD*>(bits);
        for (LONG i = 0; i < size.cx * size.cy; ++i) pixel[i] |= 0xFF000000u;
        SelectObject(dc, oldBitmap);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    ReleaseDC(tree, screen);
    return bitmap;
}
}  // namespace

// behaviour.md "A drag leaves no trace on Windows": the picture is a window of its own, never drawn
// onto the windows beneath it, so whatever they paint while it passes stays theirs. Layered and
// transparent, it lets the mouse and WindowFromPoint through to the window under it.
DragImage::DragImage(HWND tree, const std::wstring& text, POINT screen) {
    RegisterOwnClasses();
    SIZE size{};
    HBITMAP bitmap = TextBitmap(tree, text, size);
    if (bitmap == nullptr) return;
    // The mouse holds the picture a little left of its middle, where the row was pressed.
    hotspot_ = POINT{size.cx / 4, size.cy / 2};
    POINT at{screen.x - hotspot_.x, screen.y - hotspot_.y};
    window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                              kDragImageClass, text.c_str(), WS_POPUP, at.x, at.y, size.cx, size.cy,
                              GetAncestor(tree, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ != nullptr) {
        HDC screenDc = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screenDc);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        POINT origin{0, 0};
        BLENDFUNCTION asDrawn{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(window_, screenDc, &at, &size, dc, &origin, 0, &asDrawn, ULW_ALPHA);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screenDc);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    DeleteObject(bitmap);
}

DragImage::~DragImage() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void DragImage::MoveTo(POINT screen) {
    if (window_ == nullptr) return;
    SetWindowPos(window_, nullptr, screen.x - hotspot_.x, screen.y - hotspot_.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
